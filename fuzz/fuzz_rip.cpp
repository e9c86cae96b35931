// A RIP file from a neighbour: read, and the record written back.
#include <cstdio>

#include "fuzz_support.h"
#include "store/rip.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    string name = fuzz::input_file("in.rip", data, size);
    try {
        rip r;
        r.load(name);
        r.save_to_dir(cfg.DIR);
    } catch (const General_Ex&) {
    }
    return 0;
}
