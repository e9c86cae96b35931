// The running process's id; see process_id.h.
#include "port/process_id.h"

#include <unistd.h>

namespace port {

long process_id() { return static_cast<long>(::getpid()); }

}  // namespace port
