// "*.ap" lines: every line added to an approval list, then each pair asked.
#include "fuzz_support.h"
#include "routing/approve.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    approve lists;
    fuzz::for_each_line(data, size, [&](const string& line) {
        try {
            lists.load_line(line);
        } catch (const General_Ex&) {
        }
    });
    lists.loaded = true;
    auto pairs = lists.pairs;
    for (const auto& [advertiser, address] : pairs) {
        if (!approved(lists, advertiser, address)) __builtin_trap();
    }
    return 0;
}
