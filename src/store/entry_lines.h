// Reading the operator's small list files ("*.ap", "*.ad"): one entry per
// line, surrounding white space and the line end removed, empty lines and
// lines starting with ';' skipped.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "text/string.h"

// A stream closed when the handle goes away.
using file_handle = std::unique_ptr<FILE, int (*)(FILE*)>;
inline file_handle own_file(FILE* f) { return file_handle(f, &std::fclose); }

// Calls each(line) for every entry line of f until the end of the file.
// A read error throws the Ex_Errno of string::load.
void for_each_entry_line(FILE* f, const std::function<void(const string&)>& each);
