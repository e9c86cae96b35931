// Preparing one RIP for one link: the OUT rules and the SEENBY test, then
// the link's own FROM and TO; and writing it as a new file in DIR/out.
#pragma once

#include <string>

#include "links/link.h"
#include "store/rip.h"
#include "text/string.h"

// Whether l refuses r: an AD its OUT rules refuse, or any RIP its address
// has seen (info line).
bool refused_by_link(const rip& r, const vask::link& l);

// With check, an AD refused by l's OUT rules, or any RIP that l's address
// has seen, is refused (info line) and false returned. Otherwise an AD is
// aged by the OUT delay and FROM and TO become l's addresses.
bool prepare_rip_for_link(rip& r, const vask::link& l, bool check);

// The head of r as prepare_rip_for_link would make it for l, built without
// copying r (whose tail stays the same for every link); writes the info
// line of a RIP that comes to l.
std::string head_for_link(const rip& r, const vask::link& l);

// The RIP prepared for l goes into a new file DIR/out/rip?????.rip. Returns
// that name, or "" when refused. Throws Ex_Errno when the file cannot be
// created and Ex_Fail when it cannot be written (the file is then removed).
string write_rip_for_link(rip r, const vask::link& l, bool check);

// A RIP's text as a new file DIR/out/rip?????.rip, with the errors above;
// its name.
string write_out_rip(const std::string& text);
