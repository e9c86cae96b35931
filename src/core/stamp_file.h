// Time-stamp files ("Announce.Tim", "Ping.Tim"): one decimal number, the
// seconds since 1970 of the last time something was done.
#pragma once

#include "text/string.h"

// Reads the stamp of name into value: -1 when the file holds no number or
// one that is no time already passed (below 0, or more than a day ahead of
// the clock). False when the file cannot be opened.
bool read_stamp_file(const string& name, long long& value);

// Writes value into name, created or truncated. Throws Ex_Errno with where
// and "Can't create file" or "Can't write time stamp".
void write_stamp_file(const string& name, long long value, const string& where);
