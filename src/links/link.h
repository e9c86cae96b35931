// One configured link: the addresses used toward it, its IN and OUT rules and
// what was learned from its PINGs. The record lives in namespace vask because
// the name link is taken in the global namespace by the system's link().
#pragma once

#include <array>
#include <vector>

#include "addr/addr.h"
#include "links/rules.h"
#include "text/string.h"

namespace vask {

struct link {
    addr our_address;  // own address toward the link: FROM of RIPs sent to it
    addr address;      // the link: TO of RIPs sent to it
    direction_rules in_rules;
    direction_rules out_rules;
    string capabilities;                // capability words of its last PING
    string link_flags;                  // holds "PING" once a PING from it arrived
    std::array<int, 10> ping_delays{};  // seconds, oldest first; 0 = no value
    long last_ping = 0;                 // time of the last PING; 0 = never
    bool in_link_base = false;          // "links.dat" had it when the run began
};

// The first record with these two addresses; nullptr when there is none.
link* find_link(std::vector<link>& records, const addr& our_address, const addr& address);

}  // namespace vask
