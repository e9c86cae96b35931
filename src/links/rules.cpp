// Rule decisions of links and HOLD; see rules.h.
#include "links/rules.h"

std::vector<restriction> hold_rules;

bool restriction_list::decide(const addr& a, bool dflt) const {
    bool result = dflt;
    for (const restriction& rule : rules)
        if (matches(a, rule.pattern)) result = rule.include;
    return result;
}

bool direction_rules::admits(const rip& r) const {
    return rules.decide(r.ad, true) && fits(wild_level, r.ad);
}
