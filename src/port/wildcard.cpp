// Mask matching for wildcard.h: a linear scan that backtracks only to the
// most recent '*'.
#include "port/wildcard.h"

namespace port {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool same(char mask_char, char name_char) {
    return mask_char == '?' || lower(mask_char) == lower(name_char);
}

}  // namespace

bool wildcard_match(const std::string& mask, const std::string& name) {
    size_t m = 0, n = 0;
    size_t star = std::string::npos, resume = 0;
    while (n < name.size()) {
        // The star is tested before same(), otherwise a '*' within the name would use it up as an
        // ordinary character.
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && same(mask[m], name[n])) {
            ++m;
            ++n;
        } else if (star != std::string::npos) {
            // Lets the last star swallow one more character and tries again behind it. Mask "*ab"
            // on "aab" fails at the second 'a', restarts with n = 1 and matches.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace port
