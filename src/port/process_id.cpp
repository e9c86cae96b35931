// The running process's id; see process_id.h.
#include "port/process_id.h"

#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace port {

long process_id() { return static_cast<long>(::getpid()); }

bool process_exists(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace port
