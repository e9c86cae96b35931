// "vask.cfg": every line applied to fresh defaults. LOG lines are passed
// over: they open the named file for writing, wherever it is.
#include "app/config_reader.h"
#include "fuzz_support.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    fuzz::for_each_line(data, size, [](const string& line) {
        string keyword, value;
        line.parse(keyword, value);
        if (upper(keyword) == "LOG") return;
        try {
            apply_config_line(line);
        } catch (const General_Ex&) {
        }
    });
    return 0;
}
