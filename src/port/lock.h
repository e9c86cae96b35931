// Platform layer: the single-instance lock file.
//
// The lock is an exclusive, non-blocking flock on a file opened (and created
// when missing) by this process. It is held as long as the descriptor stays
// open; a second open of the same file, by this or any other process, cannot
// take it. Child processes do not inherit the descriptor.
#pragma once

#include <string>

namespace port {

// Opens `name` (O_RDWR | O_CREAT | O_CLOEXEC, mode 0666 less the umask) and
// takes the lock. Returns 0 with `fd` set when the lock is held. When the
// lock is held elsewhere the file is closed and EWOULDBLOCK is returned (or
// another flock errno). A failing open returns its errno: ENOENT or ENOTDIR
// for a missing directory, EMFILE or ENFILE for too many open files, EACCES
// and so on. A lock won on a file that its holder deleted meanwhile (the
// path no longer names it) counts as held elsewhere: EWOULDBLOCK. `fd` is
// only written on success.
int lock_file_open(const std::string& name, int& fd);

// Releases the lock by closing the descriptor. Deleting the file is the
// caller's business (remove_file).
void lock_file_close(int fd);

}  // namespace port
