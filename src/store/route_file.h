// The route include file that the node's mail software reads: one line per
// usable route in the operator's ROUTELINE format, grouped by how specific
// the destination is (points first, or the world first when ROUTEWILDAFTER
// is off), between an optional prefix file and suffix file.
#pragma once

#include <cstdio>

#include "addr/addr.h"
#include "core/text_file.h"
#include "store/base.h"
#include "store/route.h"
#include "text/string.h"

enum class route_section { points, nodes, nets, zones, domains, world, none };

// The section of a destination; none when it fits no section.
route_section section_of(const addr& dest);

// Rewrites ROUTEFILEPATH/ROUTEFILENAME from the route base; nothing when
// either setting is empty. The new file is written and synced under the
// name + ".tmp" and renamed over the old one, which a failure leaves whole.
// Throws Ex_Fail ("Can't create", "Can't open") or the Ex_Errno of a write.
void suck_in(const base& routes);

// Copies a prefix or suffix file line by line (pieces of 2047 characters);
// nothing when name is empty. Throws Ex_Fail ("Can't open").
void copy_text_file(FILE* out, const string& name);

// Writes one route in ROUTELINE form unless a filter drops it: VIASELF,
// STRIPDOMAIN without zone, own address as destination or next hop,
// POINTROUTING off with a point.
void write_route_entry(line_buffer& out, const route& r);

// An address as written in the route file: WILDWORD (at most 10 characters)
// for wildcard numbers, the point only with POINTROUTING, the domain unless
// STRIPDOMAIN.
string route_entry_text(const addr& a);
