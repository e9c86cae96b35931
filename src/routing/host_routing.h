// The host-routing test: the one kind of advertisement for somebody else's
// addresses that needs no approval is a net's host (node 0 of the net)
// advertising the whole net.
#pragma once

#include "addr/addr.h"

// True when creator is a net host (node 0, point 0) and ad is every node of
// that same net (node wildcard, point 0 or wildcard, same zone, net and domain).
bool host_routing_ok(const addr& creator, const addr& ad);
