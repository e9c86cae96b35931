// Where an attachment for an address goes in each outbound layout: the list
// file to append to and the directories to create first, in order. Pure
// text work on the configuration; outbound.h does the writing.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "text/string.h"

struct outbound_list {
    std::vector<string> dirs;  // created in this order before the list opens
    string name;               // the list file
};

// Binkley-style ?LO list under BINKOUTBOUND, names in lower case.
outbound_list bink_list(const addr& to, bool hold);
// Long-name ?LO list under HPFSOUTBOUND.
outbound_list hpfs_list(const addr& to, bool hold);
// T-Mail box with a base-32 8.3 name under TMAILFILEBOXESFAT.
outbound_list tmail_fat_list(const addr& to, bool hold);
// T-Mail box with a long name under TMAILFILEBOXESHPFS.
outbound_list tmail_hpfs_list(const addr& to, bool hold);

// The domain text up to its first '.', or all of it.
string domain_label(const string& domain);
// Appends value (modulo 32767) as digits (at most 3) base-32 digits
// "0".."9", "A".."V", most significant first; higher digits are dropped.
void append_base32(string& text, int value, int digits);
