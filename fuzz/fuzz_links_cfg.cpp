// "links.cfg": every line added to a link set.
#include "fuzz_support.h"
#include "links/links.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    links set;
    fuzz::for_each_line(data, size, [&](const string& line) {
        try {
            set.add_user(line);
        } catch (const General_Ex&) {
        }
    });
    return 0;
}
