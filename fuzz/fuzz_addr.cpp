// Address texts: parsed, written and parsed again, and matched as patterns.
// The first line is the address, the second (if any) the pattern.
#include "fuzz_support.h"
#include "text/exceptions.h"

namespace {

void check(const string& text, const string& pattern_text) {
    addr a(text);
    addr again(a.to_string());
    if (again != a) __builtin_trap();
    a.fill_defaults();
    addr pattern(pattern_text);
    matches(pattern, a);
    matches(a, pattern);
    word_address(text);
    wildness(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::reset_config();
    string all = fuzz::input_text(data, size);
    string text, pattern;
    all.parse(text, '\n', pattern);
    pattern.strip_crlf();
    try {
        check(text, pattern.empty() ? string("*") : pattern);
    } catch (const General_Ex&) {
    }
    return 0;
}
