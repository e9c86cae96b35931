// Equality and order of strings. The pair's comparison code is the larger
// compare_kind() of the two: 0 exact byte order, 1 ASCII case-insensitive,
// 2 the domain rules of the address module. Strings sharing one text are
// equal without looking at it.
#include "text/string.h"

#include <algorithm>
#include <cstring>

#include "text/domain.h"

namespace {

int fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// strcmp with ASCII letters folded to lower case; bytes compare unsigned.
int nocase_compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int d = fold(static_cast<unsigned char>(*a)) - fold(static_cast<unsigned char>(*b));
        if (d != 0 || *a == '\0') return d;
    }
}

int text_compare(int code, const char* a, const char* b) {
    return code == 0 ? std::strcmp(a, b) : nocase_compare(a, b);
}

int pair_code(const string& a, const string& b) {
    return std::max(a.compare_kind(), b.compare_kind());
}

}  // namespace

bool operator==(const string& a, const string& b) {
    int code = pair_code(a, b);
    if (code >= 2) return domain_equal(a, b);
    return a.same_rep(b) || text_compare(code, a, b) == 0;
}

bool operator<(const string& a, const string& b) {
    int code = pair_code(a, b);
    if (code >= 2) return domain_below(a, b);
    return !a.same_rep(b) && text_compare(code, a, b) < 0;
}

// A null text counts as the empty text.
bool operator==(const string& a, const char* b) {
    int code = a.compare_kind();
    if (code >= 2) return domain_equal(a, string(b));
    return text_compare(code, a, b ? b : "") == 0;
}
