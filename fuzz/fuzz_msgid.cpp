// The message-ID base "msgid.dat": a file made of the input opened as found,
// then identifiers looked up and added (one of them taken from the input's
// end, so that the pages hit vary).
#include <algorithm>

#include "fuzz_support.h"
#include "rif/msgid_base.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    string name = fuzz::input_file("msgid.dat", data, size);
    size_t tail = std::min<size_t>(size, 160);
    string from_input = fuzz::input_text(data + size - tail, tail);
    const string ids[] = {"2:5020/1 0badcafe", from_input, "", "x", from_input + from_input};
    try {
        msgid_base b;
        b.open_or_rebuild(name, -1, -1);
        for (const string& id : ids) {
            b.check_msgid(id);
            b.add_msgid(id);
            b.check_in_buf(id, false);
        }
        b.close();
    } catch (const General_Ex&) {
    }
    return 0;
}
