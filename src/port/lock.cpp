// POSIX implementation of lock.h.
#include "port/lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "port/files.h"

namespace port {

int lock_file_open(const std::string& name, int& fd) {
    int handle = open(native(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (handle < 0) return errno;
    if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(handle);
        return error;
    }
    fd = handle;
    return 0;
}

void lock_file_close(int fd) { close(fd); }

}  // namespace port
