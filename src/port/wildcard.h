// Platform layer: file-name masks as the directory search of the original
// platform understands them.
//
// '*' matches any run of characters (the empty run included), '?' exactly one
// character; letters compare without regard to case (ASCII). The match is
// purely textual: a '.' is an ordinary character.
#pragma once

#include <string>

namespace port {

// Whether `name` (a file name without directory) matches `mask`.
bool wildcard_match(const std::string& mask, const std::string& name);

}  // namespace port
