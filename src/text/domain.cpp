// Domain comparison; see domain.h. Compared in place: the pair is looked at
// for every address comparison, so nothing is copied.
#include "text/domain.h"

#include <string_view>

#include "text/words.h"

namespace {

struct domain_parts {
    std::string_view label;
    std::string_view rest;
};

// The first label (up to the first '.') and the rest after it, stripped.
domain_parts split_domain(const string& d) {
    const std::string_view text(d.c_str());
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return {text, {}};
    return {text.substr(0, dot), stripped(text.substr(dot + 1))};
}

unsigned char fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
}

// Byte order of the two pieces lowered, as strcmp would give it.
int compare_lowered(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int d = fold(a[i]) - fold(b[i]);
        if (d != 0) return d;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Order of two domains: the first labels, then the rests, which count only
// when both sides have one.
int compare_domains(const string& a, const string& b) {
    domain_parts pa = split_domain(a), pb = split_domain(b);
    int d = compare_lowered(pa.label, pb.label);
    if (d != 0 || pa.rest.empty() || pb.rest.empty()) return d;
    return compare_lowered(pa.rest, pb.rest);
}

}  // namespace

bool domain_equal(const string& a, const string& b) {
    return a.same_rep(b) || compare_domains(a, b) == 0;
}

bool domain_below(const string& a, const string& b) {
    return !a.same_rep(b) && compare_domains(a, b) < 0;
}
