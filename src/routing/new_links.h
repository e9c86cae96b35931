// The greeting of a new link. A link that "links.dat" did not know when the
// run began (added to "links.cfg", or back after it was taken away) has
// heard nothing from this node: it gets the node's own addresses and the
// routes the node holds at once, instead of at the next announcement, so a
// way that came back is known again on both sides of it.
#pragma once

#include <ctime>

#include "links/links.h"
#include "store/base.h"

// Offers every new link of link_set, through its OUT rules, an advertisement
// of each route of `routes` that does not run through that link, is no
// fall-back answer and was not taken since run_start (those went to every
// link when they came). Own addresses go out as made now.
void greet_new_links(links& link_set, const base& routes, std::time_t run_start);
