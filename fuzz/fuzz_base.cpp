// "RIP_Base": every line added to a route base, then every route written
// in its line form.
#include "fuzz_support.h"
#include "store/base.h"
#include "store/route.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    base routes;
    fuzz::for_each_line(data, size, [&](const string& line) {
        try {
            routes.add(line);
        } catch (const General_Ex&) {
        }
    });
    routes.foreach([](route r) {
        try {
            route_line(r);
        } catch (const General_Ex&) {
        }
    });
    return 0;
}
