// Platform layer: an open file for the binary formats, read and written at
// explicit offsets.
//
// One handle owns one descriptor (opened close-on-exec) and closes it when it
// goes away. Every call returns 0 or the errno of the failing system call and
// never throws; callers turn a failure into their own exception. Names may
// use '\' or '/' as separators.
#pragma once

#include <cstddef>
#include <string>

namespace port {

enum class open_mode {
    read_only,     // an existing file, for reading
    read_write,    // an existing file, for reading and writing
    create_new,    // a new file (EEXIST when the name is taken), read and write
    create_always  // created when missing, truncated to 0 when present
};

class file_handle {
public:
    file_handle() = default;
    ~file_handle();
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    file_handle(file_handle&& other) noexcept;
    file_handle& operator=(file_handle&& other) noexcept;

    // Opens `name`; new files get mode 0666 less the umask. A handle that is
    // already open is closed first.
    int open(const std::string& name, open_mode mode);
    bool is_open() const { return fd_ >= 0; }

    // Reads up to n bytes at `offset`; `got` tells how many arrived (fewer
    // only at the end of the file). Interrupted reads are resumed.
    int read_at(long long offset, void* buffer, size_t n, size_t& got);
    // Writes all n bytes at `offset` (a short write is an error, ENOSPC when
    // the system gives no reason).
    int write_at(long long offset, const void* buffer, size_t n);
    // The file's current size.
    int size(long long& out) const;
    // Cuts or extends the file to `length` bytes.
    int truncate(long long length);
    // Makes the data durable (fsync).
    int sync();
    // Closes the descriptor; a second close does nothing and gives 0.
    int close();

private:
    int fd_ = -1;
};

}  // namespace port
