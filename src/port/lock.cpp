// POSIX implementation of lock.h.
#include "port/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "port/fault.h"
#include "port/files.h"

namespace port {

namespace {

// The holder deletes the file when it lets go, so a lock won on a file that
// was deleted meanwhile guards nothing: the path must still name it.
bool still_named_by(int handle, const std::string& path) {
    struct stat held, named;
    return fstat(handle, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

int lock_file_open(const std::string& name, int& fd) {
    std::string path = native(name);
    fault_point(fault_kind::create);
    int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (handle < 0) return errno;
    if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(handle);
        return error;
    }
    if (!still_named_by(handle, path)) {
        close(handle);
        return EWOULDBLOCK;
    }
    fd = handle;
    return 0;
}

void lock_file_close(int fd) { close(fd); }

}  // namespace port
