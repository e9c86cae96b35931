// Marks a RIP as passed on by this node; see relay.h.
#include "routing/relay.h"

#include "app/config.h"

void add_this_node(rip& r) {
    ++r.hops;
    r.path.insert(r.path.begin(), main_address);
    for (const addr& own : cfg.own_addresses) r.seenby.push_back(own);
}
