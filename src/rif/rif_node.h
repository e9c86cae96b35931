// What RIF intake, relay and sending use of the running node: its route
// base, its main address and the way a file leaves for the mailer. The
// application passes its own; tests pass a base of their making and a
// delivery that only records.
#pragma once

#include <functional>

#include "addr/addr.h"
#include "store/base.h"
#include "text/string.h"

// Hands a file to the mailer for an address (deliver, in a run).
using deliver_step = std::function<void(const addr& to, const string& file)>;

struct rif_node {
    const base& routes;  // next hops, RIF-capable routes only
    addr self;           // the main address: the 'P' record this node writes
    deliver_step deliver_to;
};

// The relay directory DIR + "/routed", where RIFs wait for the mailer; made
// when missing (a failure shows when a file is put there).
string relay_directory();
