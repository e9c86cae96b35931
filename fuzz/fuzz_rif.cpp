// A routed file from a neighbour: its tail read, and the file cut back to
// what it carries.
#include "fuzz_support.h"
#include "rif/rif.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    string name = fuzz::input_file("in.rif", data, size);
    try {
        rif r;
        r.load(name, main_address);
    } catch (const General_Ex&) {
    }
    try {
        unpack_rif(name);
    } catch (const General_Ex&) {
    }
    return 0;
}
