// Marks a RIP as passed on by this node; see relay.h.
#include "routing/relay.h"

namespace {

// Hop counts stop growing here, so a count never wraps.
const int hop_ceiling = 65535;

}  // namespace

void add_this_node(rip& r) {
    if (r.hops < hop_ceiling) ++r.hops;
    add_this_node_to_path(r);
}
