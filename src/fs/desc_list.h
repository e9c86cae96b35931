// Description lists ("files.bbs", "descript.ion"): a text file with one entry
// per line, the file's base name, one blank and its description. Entries are
// written ending in CR LF; lines ending in LF alone are read as well. Only the
// first 1023 characters of a line count.
#pragma once

#include "text/string.h"

// The description of `name` (compared ignoring letter case) in the list: the
// rest of the first line whose first word is `name`, white space trimmed.
// A list that cannot be opened raises Ex_Fail (where "find_in_list", what
// "Can't open", extra the list file); no entry for `name` raises Ex_EOF
// (where "find_in_list", what "not found", extra `name`).
string find_in_list(const string& list_file, const string& name);

// Appends the entry "name desc" CR LF, creating the list when missing; a
// name already listed gets a second line. Line breaks inside `name` or `desc`
// are written as blanks, so one call always adds exactly one line. A list
// that cannot be opened raises Ex_Fail (where "find_in_list", what "Can't
// create or open", extra the list file); a failed write raises Ex_Errno
// (where "add_to_list", what "Write error").
void add_to_list(const string& list_file, const string& name, const string& desc);
