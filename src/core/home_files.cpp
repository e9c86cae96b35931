// The node's files in its home directory; see home_files.h.
#include "core/home_files.h"

#include "core/config.h"

namespace home_files {

string path(const string& name) { return cfg.DIR + "/" + name; }

string unpack_directory_in(const string& dir) { return dir + "/unpack.tmp"; }

}  // namespace home_files
