// Domain comparison; see domain.h.
#include "text/domain.h"

namespace {

void split_domain(const string& d, string& label, string& rest) {
    string first, after;
    if (d.parse(first, '.', after)) {
        label = lower(first);
        rest = lower(after);
    } else {
        label = lower(d);
        rest = "";
    }
}

}  // namespace

bool domain_equal(const string& a, const string& b) {
    if (a.same_rep(b)) return true;
    string la, ra, lb, rb;
    split_domain(a, la, ra);
    split_domain(b, lb, rb);
    if (ra.empty() || rb.empty()) ra = rb = "";
    return string(la) == string(lb) && string(ra) == string(rb);
}

bool domain_below(const string& a, const string& b) {
    if (a.same_rep(b)) return false;
    string la, ra, lb, rb;
    split_domain(a, la, ra);
    split_domain(b, lb, rb);
    if (ra.empty() || rb.empty()) ra = rb = "";
    if (string(la) < string(lb)) return true;
    return string(la) == string(lb) && string(ra) < string(rb);
}
