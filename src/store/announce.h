// The node's own announcements: when one is due (a period since the time
// stamp "Announce.Tim", or a changed "*.ad" file), the AD RIPs for the own
// addresses and for the lines of the advertisement files, and the stamp.
// The RIPs are stored as new files in the home directory, where the RIP scan
// of the same run picks them up.
#pragma once

#include <ctime>

#include "addr/addr.h"
#include "store/rip.h"
#include "text/string.h"

// True when the stamp is missing, older than ANNOUNCEPERIOD, or an "*.ad"
// file changed after it. Throws the Ex_Errno of file_is_newer or the filer.
bool announce_due();

// Announces every own address and, with ANNOUNCEFROMADFILES, every "*.ad"
// file; answers the time of the announcement, which the caller stamps with
// mark_announce once the RIPs have left. An advertisement file that cannot
// be opened ends it by its Ex_Errno (there is then nothing to stamp).
std::time_t announce();

// Stores the AD RIP for own address a in the home directory.
void announce_own_address(const addr& a);

// Announces every entry line of one advertisement file; a bad line is
// reported and skipped. Throws Ex_Errno when the file cannot be opened.
void announce_file(const string& name);

// Stores the AD RIP for one line: address { '!'age | '&'hops | '-'seenby }.
// Throws the Ex_Arg of a bad address.
void announce_line(const string& line);
// The AD RIP of one such line, made now and not stored; an unknown modifier
// is reported and passed over. Throws the Ex_Arg of a bad address or value.
rip advertisement_of_line(const string& line);

// Writes the time of an announcement to the stamp. Throws Ex_Errno.
void mark_announce(std::time_t when);

// Whether the file was modified after t. Throws Ex_Errno when it cannot be
// queried.
bool file_is_newer(const string& name, std::time_t t);
