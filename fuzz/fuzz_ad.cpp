// "*.ad" lines: each announced (a RIP stored in the home), then the stored
// RIPs read back.
#include <filesystem>

#include "fuzz_support.h"
#include "store/announce.h"
#include "store/rip.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    fuzz::clear_home();
    fuzz::for_each_line(data, size, [](const string& line) {
        try {
            announce_line(line);
        } catch (const General_Ex&) {
        }
    });
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::home())) {
        try {
            rip r;
            r.load(entry.path().c_str());
        } catch (const General_Ex&) {
        }
    }
    return 0;
}
