// Where a stored netmail message comes from and goes to: its header and
// its address kludges (INTL, DOMAIN, FMPT, TOPT).
#pragma once

#include <cstdint>

#include "addr/addr.h"
#include "text/string.h"

// Reads the header and the kludges of the message `file`.
//
// from/to come from the DOMAIN kludge when there is one, else from INTL
// (destination first); FMPT/TOPT give the points. A later kludge of a kind
// replaces an earlier one; the scan ends at the first empty line of the
// text. subject is the header's subject, attribute its attribute word.
//
// Kludge addresses must be zone:net/node[.point][@domain] with numbers of
// at most 65535, domains of letters, digits, '.', '-' and '_'; a point is
// the leading decimal number of its value, at most 65535 ("7 junk" gives 7;
// a value without a leading digit holds none). Anything else is refused with
// Ex_Arg (where "get_mail_addr", what the problem and the value with its
// control characters shown as '?', extra the file). An INTL or DOMAIN value
// with too few words gives the error line "Unparsable intl <value> (<file>)"
// and is passed over.
//
// A subject that fills its field, without a terminating zero, is returned
// as its 72 bytes; only a file attach has to refuse it.
//
// Throws Ex_Errno ("Can't open " + file), the errors of get_header, Ex_Fail
// ("No DOMAIN or INTL kludge in message, unknown zone") when neither kludge
// was usable. Writes the zone-gate warning when the kludge net/node differs
// from the header.
void get_mail_addr(const string& file, addr& from, addr& to, string& subject, uint16_t& attribute);
