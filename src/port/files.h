// Platform layer: files, names and extended attributes.
//
// The only place (with the other src/port/ modules) that calls the system's
// file services. Names may use '\' or '/' as separators; every function that
// takes a name converts '\' to '/' (native) before the system call.
//
// Failure convention: functions returning int give 0 on success or the errno
// value of the failing call; they never throw. Callers turn a failure into
// their own exception.
//
// Its code: files.cpp (names, status, create, copy, rename, delete),
// files_read.cpp (whole files and line chunks), remove_files.cpp (deleting
// many files, also on a helper thread).
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace port {

// The name with every '\' turned into '/'.
std::string native(const std::string& name);

// fopen on the native name; new files get mode 0666 less the umask.
// Returns nullptr with errno set on failure.
FILE* open_stream(const std::string& name, const char* mode);
// The same, reporting: 0 with `out` set, or the errno of the failed open.
int open_stream(const std::string& name, const char* mode, FILE*& out);
// Flushes and closes a stream: 0, or the errno of the failed write or
// close (EIO when the stream failed earlier without one).
int close_stream(FILE* f);

// Deletes a file (unlink). 0 or errno.
int remove_file(const std::string& name);
// Deletes the files, a large set by a few threads at once; the order of the
// deletions is not kept. 0 or errno for each, in the order of names. The
// helper threads see only std::string names: the system's string type
// counts its references without atomics and must never be shared with them.
std::vector<int> remove_files(const std::vector<std::string>& names);

// remove_files on a helper thread, while the caller goes on.
class background_removal {
public:
    background_removal() = default;
    ~background_removal() { wait(); }
    background_removal(const background_removal&) = delete;
    background_removal& operator=(const background_removal&) = delete;

    // Starts deleting names, after the deletion started before has ended.
    // When no thread can be had they are deleted before it returns.
    void start(std::vector<std::string> names);
    // Waits for the deletion started last: 0 or errno for each of its names,
    // in their order (empty when there was none).
    std::vector<int> wait();

private:
    std::vector<std::string> names_;
    std::vector<int> errors_;
    std::thread worker_;
};

// Renames or moves `from` to `to`, never replacing an existing `to`:
// EEXIST when the target exists (both files unchanged). EXDEV (different file
// systems) is returned as it is, so the caller can copy and delete instead.
// Uses renameat2 with RENAME_NOREPLACE; where the kernel or the file system
// does not support it, falls back to rename_by_link.
int rename_noreplace(const std::string& from, const std::string& to);

// The fallback of rename_noreplace: link() the new name, then unlink() the
// old one (the new name is removed again when the unlink fails). Works for
// files only. 0 or errno (EEXIST when the target exists).
int rename_by_link(const std::string& from, const std::string& to);

// Creates a directory with mode 0777 (less the umask). 0 or errno; EEXIST
// when an entry of that name exists.
int make_dir(const std::string& name);

// Removes `name` and, when it is a directory, everything below it; symbolic
// links are removed, never followed. A missing name is no error. 0 or errno.
int remove_tree(const std::string& name);

// Whether any directory entry of that name exists (a dangling symbolic link
// counts).
bool exists(const std::string& name);

// Whether the name is a regular file itself; a symbolic link is not.
bool is_regular_file(const std::string& name);

// Whether the name is a directory or a symbolic link to one.
bool is_directory(const std::string& name);

// Opens `name` for reading and closes it again, without waiting on a FIFO;
// `regular` tells whether it is a regular file (symbolic links followed).
// 0, or the errno of the failed open.
int probe_for_reading(const std::string& name, bool& regular);

// Whether this process may create and delete files in the directory.
bool can_write_in(const std::string& dir);

// Modification time and size of a file (symbolic links followed). 0 or
// errno; `out` is only written on success.
int file_mtime(const std::string& name, time_t& out);
int file_size(const std::string& name, long long& out);

// Reads like fgets (at most size - 1 bytes, up to and including a line
// feed, NUL-terminated) but returns the number of bytes read, so that a NUL
// byte inside a line cannot hide the line feed after it. Returns 0 at end
// of file or on a read error (ferror tells which).
int read_line_chunk(FILE* f, char* buffer, int size);

// The whole content of a file, read in one go; EFBIG (out untouched) when
// the file holds more than limit bytes.
int read_whole_file(const std::string& name, std::string& out, long long limit);

// Creates the file, or truncates it to length 0, with mode 0666 less the
// umask, and closes it again. 0 or errno.
int create_or_truncate(const std::string& name);

// The current working directory; "" when it cannot be determined.
std::string current_dir();

// Changes the current working directory. 0 or errno.
int change_dir(const std::string& name);

// Makes the drive with the given letter current. There are no drives here:
// it does nothing and succeeds.
inline int select_drive(char) { return 0; }

// The POSIX absolute path of a name: a relative name is taken from the
// current directory; separators become '/', empty and "." components are
// dropped and ".." removes the component before it (textually: symbolic links
// are not resolved and the file need not exist; ".." above the root stays at
// the root). No trailing '/' except for the root itself. "" when the current
// directory is needed and cannot be determined.
std::string absolute_path(const std::string& name);

// Copies the regular file `from` to the NEW file `to`: its data, its mode
// bits (read and write for the owner at least) and every extended attribute
// it has. Fails with EEXIST when `to` exists, leaving both files unchanged.
// A failure after `to` was created removes the partial copy. When the target
// file system does not support extended attributes (ENOTSUP), the data copy
// alone counts as success; attributes outside the "user." namespace that the
// process may not set (EPERM, EACCES) are skipped. 0 or errno.
int copy_file(const std::string& from, const std::string& to);

// Sets one extended attribute (full name such as "user..SUBJECT"; the value is
// raw bytes and may hold NULs), replacing an existing one of that name.
// 0 or errno (ENOTSUP when the file system has no user attributes).
int set_xattr(const std::string& name, const std::string& attr, const std::string& value);

// Reads one extended attribute into `value`. 0 or errno (ENODATA when the
// file has no attribute of that name).
int get_xattr(const std::string& name, const std::string& attr, std::string& value);

// The names of all extended attributes of a file, in the system's order.
// 0 or errno; `names` is replaced on success.
int list_xattrs(const std::string& name, std::vector<std::string>& names);

}  // namespace port
