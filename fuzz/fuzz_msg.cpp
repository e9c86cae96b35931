// A stored netmail message: its header and address kludges read, and "Via"
// lines added to the text.
#include <vector>

#include "fuzz_support.h"
#include "rif/msg_address.h"
#include "rif/msg_edit.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    string name = fuzz::input_file("1.msg", data, size);
    try {
        addr from, to;
        string subject;
        uint16_t attribute = 0;
        get_mail_addr(name, from, to, subject, attribute);
    } catch (const General_Ex&) {
    }
    try {
        msg_add_via_lines(name, {main_address, addr(string("2:5030/7.1@fidonet"))});
    } catch (const General_Ex&) {
    }
    return 0;
}
