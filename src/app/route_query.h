// The route base as the operator asks about it: the route one address takes
// (`vask route ADDR`) and the whole base as a table or as JSON (`vask
// routes`), written on standard output.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "links/link.h"
#include "store/base.h"

// The route files and netmail for `to` take, as base::find_route chooses it
// for RIFs: the stored destination, the next hop (and whether it is a link),
// hops, age, transit, flags, and the lists of the outbound the mailer finds
// them in. False, after the line "no route to <to>", when there is none or
// it leads back to this node. An address of this node is answered as such.
bool show_route(const base& routes, const std::vector<vask::link>& links, const addr& to);

// Every route of the base in its order: an aligned table, or with json one
// JSON array of objects (destination, next_hop, hops, stamp, age and transit
// in seconds, plus, minus and not flag lists).
void show_routes(const base& routes, bool json);

// "3d 4h 5m 6s"; zero units before the first non-zero one are left out.
string duration_text(long long seconds);
// A JSON string literal for text: quotes, backslashes, control characters
// and bytes above 127 escaped.
string json_string(const string& text);
