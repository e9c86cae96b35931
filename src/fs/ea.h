// Writing extended attributes. An EA named N is kept as the file's extended
// attribute "user." + N; its value holds the EA value bytes exactly as the
// builders of ea_value.h make them. Setting an EA replaces one of the same
// name and leaves the file's other EAs alone. Nothing here reads EAs back.
//
// Failures raise, and nothing is written when a check fails before the
// system call:
//   Ex_Arg   "EA name too long"            (where "set_ea", extra the name)
//   Ex_Arg   "vector too big to fit in EA" (where "set_ea_MVMT_ASCII" / "set_ea_MVST_ASCII")
//   Ex_Errno "DosSetPathInfo error"        (where "set_ea", extra the errno),
//            for instance when the file system keeps no user attributes.
#pragma once

#include <cstddef>
#include <vector>

#include "text/string.h"

// Stores one EA with an already built value of value_length bytes.
// REQUIRES: ea_name of at most 255 characters and value_length of at most
// 65 535 bytes (else Ex_Arg, where "set_ea").
void set_ea(const char* path, const char* ea_name, const char* value, std::size_t value_length);

// Stores `text` as an EAT_ASCII value.
void set_ea_ASCII(const char* path, const char* ea_name, const string& text);

// Stores a list of texts as an EAT_MVMT value of EAT_ASCII entries.
void set_ea_MVMT_ASCII(const char* path, const char* ea_name, const std::vector<string>& texts);

// Stores a list of texts as an EAT_MVST value of EAT_ASCII entries.
void set_ea_MVST_ASCII(const char* path, const char* ea_name, const std::vector<string>& texts);
