// Platform layer: directory listing.
//
// The directory search reports plain files only; the mask is applied by the
// caller with wildcard_match. Names are returned exactly as the directory
// holds them (a name may contain a backslash on this system: the caller
// decides what to do with such names).
#pragma once

#include <string>
#include <vector>

#include "port/wildcard.h"

namespace port {

// Replaces `names` with the names (without directory) of the entries of `dir`
// that are regular files themselves, in the directory's own order: hidden
// ("." prefixed) and read-only files included; directories, symbolic links
// (to anything), FIFOs, sockets and devices excluded. 0 or errno (ENOENT for
// a missing directory, ENOTDIR when `dir` is not one, EACCES ...).
int list_regular_files(const std::string& dir, std::vector<std::string>& names);

// The names of every other entry of `dir` (directories, symbolic links,
// FIFOs ...), "." and ".." left out. 0 or errno.
int list_other_entries(const std::string& dir, std::vector<std::string>& names);

}  // namespace port
