// Link restrictions: ordered '+'/'-' address rules whose last match decides,
// and the rule set of one direction of a link (rules, required wildness,
// delay). The configuration's HOLD rules use the same rule record.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "store/rip.h"

// include is true for a '+' rule; pattern is an address pattern.
struct restriction {
    bool include;
    addr pattern;
};

struct restriction_list {
    std::vector<restriction> rules;

    // dflt, replaced by the include mark of every rule whose pattern a matches
    // (a taken as the pattern): the last matching rule decides.
    bool decide(const addr& a, bool dflt) const;
};

// The configuration's HOLD rules, in their order.
extern std::vector<restriction> hold_rules;

struct direction_rules {
    restriction_list rules;
    wildness_level wild_level = 0;  // "WILD="; 0 asks for nothing
    int time_plus = 0;              // "TIME+=", seconds

    // The rules admit r.ad (default yes) and r.ad is as wild as required.
    bool admits(const rip& r) const;
};
