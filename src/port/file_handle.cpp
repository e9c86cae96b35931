// POSIX implementation of file_handle.h.
#include "port/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "port/fault.h"
#include "port/files.h"

namespace port {

namespace {

int open_flags(open_mode mode) {
    switch (mode) {
        case open_mode::read_only: return O_RDONLY;
        case open_mode::read_write: return O_RDWR;
        // O_EXCL makes the check for an existing name and the creation one step, so two processes
        // cannot both create the file.
        case open_mode::create_new: return O_RDWR | O_CREAT | O_EXCL;
        case open_mode::create_always: return O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

}  // namespace

file_handle::~file_handle() { close(); }

// The source is set to -1 so that its destructor closes nothing; otherwise both handles would
// close the same descriptor.
file_handle::file_handle(file_handle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

file_handle& file_handle::operator=(file_handle&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten. The self check above keeps
        // this close from ending the very file being assigned.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int file_handle::open(const std::string& name, open_mode mode) {
    close();
    if (mode == open_mode::create_new || mode == open_mode::create_always)
        fault_point(fault_kind::create);
    int fd = ::open(native(name).c_str(), open_flags(mode) | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    // Set only on success, so a failed open leaves the handle closed, even if it held another file
    // before.
    fd_ = fd;
    return 0;
}

int file_handle::read_at(long long offset, void* buffer, size_t n, size_t& got) {
    got = 0;
    char* out = static_cast<char*>(buffer);
    while (got < n) {
        // Each round asks for the rest only: with n = 10 and 4 bytes arrived, the next call reads
        // 6 bytes at offset + 4.
        ssize_t r = pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return 0;
}

int file_handle::write_at(long long offset, const void* buffer, size_t n) {
    fault_point(fault_kind::write);
    const char* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t w = pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no errno: without this return the loop could go on forever.
        if (w == 0) return ENOSPC;
        done += static_cast<size_t>(w);
    }
    return 0;
}

int file_handle::size(long long& out) const {
    struct stat st;
    if (fstat(fd_, &st) != 0) return errno;
    out = st.st_size;
    return 0;
}

int file_handle::truncate(long long length) {
    fault_point(fault_kind::write);
    return ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int file_handle::sync() {
    fault_point(fault_kind::sync);
    return fsync(fd_) == 0 ? 0 : errno;
}

int file_handle::close() {
    if (fd_ < 0) return 0;
    int rc = ::close(fd_);
    // Cleared even when close reports an error, because Linux has released the number by then and
    // a second close could hit another file that reuses it.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

}  // namespace port
