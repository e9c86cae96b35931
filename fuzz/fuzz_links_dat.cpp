// "links.dat": every line added to a link set that knows two links, and the
// result written back.
#include "fuzz_support.h"
#include "links/links.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    fuzz::clear_home();
    links set;
    set.add_user("2:5020/1 2:5020/100");
    set.add_user("2:5020/1 2:5030/7 IN -1:*/*");
    set.loaded = true;
    fuzz::for_each_line(data, size, [&](const string& line) {
        try {
            set.add_base(line);
        } catch (const General_Ex&) {
        }
    });
    try {
        set.save_base();
    } catch (const General_Ex&) {
    }
    return 0;
}
