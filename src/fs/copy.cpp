// Copy and move; see copy.h and file_ops.h.
#include "fs/copy.h"

#include "fs/file_ops.h"
#include "port/files.h"
#include "text/exceptions.h"

// Sends copies and moves through a table of three platform calls. Do_Copy and vask_rename pass the
// shared table, while the _with functions accept another one, in which single calls can be
// replaced.
const file_ops& platform_file_ops() {
    static const file_ops ops{port::rename_noreplace, port::copy_file, port::remove_file};
    return ops;
}

void copy_file_with(const file_ops& ops, const string& from, const string& to) {
    throw_if_errno(ops.copy(from.c_str(), to.c_str()), "Do_Copy",
                   "DosCopy error copying " + from + " to " + to);
}

void move_file_with(const file_ops& ops, const string& from, const string& to) {
    // Any failure, not just a move across file systems, leads to the copy; an existing target is
    // then refused there.
    if (ops.rename(from.c_str(), to.c_str()) == 0) return;
    copy_file_with(ops, from, to);
    // Reached only when the copy did not throw, so a failed copy leaves the source in place.
    if (ops.remove(from.c_str()) != 0) throw Ex_Fail("vask_rename", "Can't unlink", from);
}

void Do_Copy(const string& from, const string& to) {
    copy_file_with(platform_file_ops(), from, to);
}

void vask_rename(const string& from, const string& to) {
    move_file_with(platform_file_ops(), from, to);
}
