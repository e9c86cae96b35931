// "%0".."%9" templates (ROUTELINE, MAPFORMAT-like settings) filled with two
// texts. The input is three lines: template, first text, second text.
#include "fuzz_support.h"
#include "text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    string all = fuzz::input_text(data, size);
    string tmpl, rest, a, b;
    all.parse(tmpl, '\n', rest);
    rest.parse(a, '\n', b);
    try {
        string filled = tmpl;
        filled.insert(&a, &b);
        string single = tmpl;
        single.insert(&a, nullptr);
        string none = tmpl;
        none.insert(nullptr, nullptr);
        string self = tmpl;
        self.insert(&self, &self);
    } catch (const General_Ex&) {
    }
    return 0;
}
