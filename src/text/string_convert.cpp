// Conversions of a string's text: ASCII case changes and decimal numbers.
#include "text/string.h"

#include <cstdlib>

namespace {

// Changes ASCII case, reads decimal numbers and finds or masks control bytes, with the case
// changes and the masking done on a returned copy so that the argument keeps its text.
string with_case(const string& s, char from, char to) {
    string r = s;
    for (int i = 0; i < r.length(); ++i) {
        char c = static_cast<const string&>(r)[i];
        if (c >= from && c <= from + 25) r[i] = static_cast<char>(c - from + to);
    }
    return r;
}

}  // namespace

string upper(const string& s) { return with_case(s, 'a', 'A'); }

string lower(const string& s) { return with_case(s, 'A', 'a'); }

// Gives 0 when no digits lead the text, and the nearest limit of long when the number overflows.
long to_number(const string& s) { return std::strtol(s.c_str(), nullptr, 10); }

bool is_control(char c) {
    // Taken as unsigned so that high bytes do not turn negative and pass as below 32: 0xE9 counts
    // as 233.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}

bool holds_control(const string& s) {
    for (int i = 0; i < s.length(); ++i)
        if (is_control(s.c_str()[i])) return true;
    return false;
}

string controls_masked(const string& s) {
    string out = s;
    for (int i = 0; i < out.length(); ++i)
        if (is_control(out.c_str()[i])) out[i] = '?';
    return out;
}

bool holds_blank_or_control(const string& s) {
    for (int i = 0; i < s.length(); ++i) {
        char c = s.c_str()[i];
        if (c == ' ' || is_control(c)) return true;
    }
    return false;
}
