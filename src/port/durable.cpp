// Durable writes and the replacing rename; see durable.h.
#include "port/durable.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "port/fault.h"
#include "port/files.h"

namespace port {

int sync_stream(FILE* f) {
    fault_point(fault_kind::sync);
    // The flush comes first because fsync covers only what has left the stdio buffer. EIO stands
    // in for an errno of 0, so a failed flush cannot be returned as success.
    if (std::fflush(f) != 0) return errno ? errno : EIO;
    return ::fsync(fileno(f)) == 0 ? 0 : errno;
}

int sync_file_system(const std::string& name) {
    fault_point(fault_kind::sync);
    int fd = ::open(native(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The result is taken before close, which may change errno.
    int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

int replace_file(const std::string& from, const std::string& to) {
    fault_point(fault_kind::rename);
    return std::rename(native(from).c_str(), native(to).c_str()) == 0 ? 0 : errno;
}

}  // namespace port
