// Whole-file and line-chunk reading of files.h.
#include "port/files.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace port {

// The stream is locked once for the chunk rather than once per byte. With
// glibc the bytes the stream holds already are searched and copied as a
// block (through its read pointers, as gnulib's freadptr does); getc
// refills the stream when they are used up. Elsewhere the chunk is read a
// byte at a time.
#ifdef __GLIBC__
int read_line_chunk(FILE* f, char* buffer, int size) {
    int n = 0;
    flockfile(f);
    while (n < size - 1) {
        const char* held = f->_IO_read_ptr;
        const std::size_t held_count = static_cast<std::size_t>(f->_IO_read_end - held);
        if (held_count == 0) {
            int c = getc_unlocked(f);
            if (c == EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
            continue;
        }
        const std::size_t room = std::min(held_count, static_cast<std::size_t>(size - 1 - n));
        const char* end = static_cast<const char*>(std::memchr(held, '\n', room));
        const std::size_t take = end ? static_cast<std::size_t>(end - held) + 1 : room;
        std::memcpy(buffer + n, held, take);
        f->_IO_read_ptr += take;
        n += static_cast<int>(take);
        if (end) break;
    }
    funlockfile(f);
    buffer[n] = '\0';
    return n;
}
#else
int read_line_chunk(FILE* f, char* buffer, int size) {
    int n = 0;
    flockfile(f);
    while (n < size - 1) {
        int c = getc_unlocked(f);
        if (c == EOF) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    funlockfile(f);
    buffer[n] = '\0';
    return n;
}
#endif

// Read without asking the size first: a short read of a regular file is its
// end, so a small file costs one read, into a buffer on the stack.
int read_whole_file(const std::string& name, std::string& out, long long limit) {
    int fd = open(native(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char first[16384];
    std::string buffer;
    size_t got = 0, room = sizeof first;
    char* at = first;
    int rc = 0;
    for (;;) {
        ssize_t n = read(fd, at + got, room - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) rc = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (got > static_cast<size_t>(limit)) {
            rc = EFBIG;
            break;
        }
        if (got < room) break;
        room = std::min<size_t>(room * 2, static_cast<size_t>(limit) + 1);
        if (at == first) buffer.assign(first, got);
        buffer.resize(room);
        at = buffer.data();
    }
    close(fd);
    if (rc != 0) return rc;
    if (at == first) {
        out.assign(first, got);
    } else {
        buffer.resize(got);
        out.swap(buffer);
    }
    return 0;
}

}  // namespace port
