// Domain comparison; see domain.h. Compared in place: the pair is looked at
// for every address comparison, so nothing is copied.
#include "text/domain.h"

#include <cstring>

namespace {

struct piece {
    const char* text;
    int length;
};

struct domain_parts {
    piece label;
    piece rest;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_trailing_space(char c) { return is_blank(c) || (c >= '\n' && c <= '\r'); }

// The first label (up to the first '.') and the rest after it, blanks
// stripped from both ends of the rest.
domain_parts split_domain(const string& d) {
    const char* text = d.c_str();
    const char* dot = std::strchr(text, '.');
    if (!dot) return {{text, static_cast<int>(std::strlen(text))}, {text, 0}};
    const char* rest = dot + 1;
    while (is_blank(*rest)) ++rest;
    int n = static_cast<int>(std::strlen(rest));
    while (n > 0 && is_trailing_space(rest[n - 1])) --n;
    return {{text, static_cast<int>(dot - text)}, {rest, n}};
}

unsigned char fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
}

// Byte order of the two pieces lowered, as strcmp would give it.
int compare_lowered(piece a, piece b) {
    int n = a.length < b.length ? a.length : b.length;
    for (int i = 0; i < n; ++i) {
        int d = fold(a.text[i]) - fold(b.text[i]);
        if (d != 0) return d;
    }
    return a.length - b.length;
}

// Order of two domains: the first labels, then the rests, which count only
// when both sides have one.
int compare_domains(const string& a, const string& b) {
    domain_parts pa = split_domain(a), pb = split_domain(b);
    int d = compare_lowered(pa.label, pb.label);
    if (d != 0 || pa.rest.length == 0 || pb.rest.length == 0) return d;
    return compare_lowered(pa.rest, pb.rest);
}

}  // namespace

bool domain_equal(const string& a, const string& b) {
    return a.same_rep(b) || compare_domains(a, b) == 0;
}

bool domain_below(const string& a, const string& b) {
    return !a.same_rep(b) && compare_domains(a, b) < 0;
}
