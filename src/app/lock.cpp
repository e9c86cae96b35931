// The single-instance lock file; see lock.h.
#include "app/lock.h"

#include <cerrno>

#include "core/home_files.h"
#include "port/files.h"
#include "port/lock.h"
#include "text/exceptions.h"

ilock::ilock(const string& name) : name(name) { lock(); }

ilock::~ilock() { unlock(); }

void ilock::lock() {
    string path = home_files::path(name);
    int err = port::lock_file_open(path.c_str(), handle);
    if (err == 0) {
        locked = true;
        return;
    }
    locked = false;
    // Only a lock held elsewhere is worth waiting for; a lock file that cannot
    // be opened at all (no such directory, no right to write, a directory in
    // its place) would keep every later run waiting for ever.
    if (err != EWOULDBLOCK) throw Ex_Errno("ilock::lock()", "Can't create lock file " + path, err);
}

void ilock::unlock() {
    if (!locked) return;
    locked = false;
    // Deleted while still held, so nobody can win a lock on the old file.
    port::remove_file(home_files::path(name).c_str());
    port::lock_file_close(handle);
}
