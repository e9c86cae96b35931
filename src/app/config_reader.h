// Reading "vask.cfg": one keyword and its value per line, applied through a
// table with one row per keyword into the configuration record (config.h),
// the own addresses (addr.h) and the HOLD rules (rules.h).
#pragma once

#include "text/string.h"

// Finds, reads and applies the configuration file. Throws Ex_Fail when it
// cannot be opened or names no address; a bad address throws Ex_Arg.
void parse_config();
void apply_config_line(const string& line);
// The configuration file parse_config read, and the number of the line that
// last set keyword (in capitals); 0 when none did.
string config_file_read();
int config_line_of(const char* keyword);
bool parse_bool(const string& value, const string& keyword);
int parse_period(const string& value, const string& keyword, int fallback);
