// POSIX implementation of files.h.
#include "port/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "port/fault.h"

#ifndef RENAME_NOREPLACE
// Supplied for C library headers that lack the name. The rename below goes through syscall
// directly, so it needs the flag but no library wrapper.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace port {

namespace {

// Reads errno, so it has to wrap the system call directly, with no other call in between.
int result(int rc) { return rc == 0 ? 0 : errno; }

// Reads a variable-sized attribute buffer: asks for the size, then fetches,
// asking again when the data grew in between (ERANGE).
template <typename Fetch>
int read_sized(Fetch fetch, std::string& out) {
    for (;;) {
        // With a length of 0 the attribute calls store nothing and return the size needed.
        ssize_t size = fetch(nullptr, 0);
        if (size < 0) return errno;
        std::string buffer(static_cast<size_t>(size), '\0');
        ssize_t got = fetch(buffer.data(), buffer.size());
        if (got >= 0) {
            // The data may have shrunk since its size was asked, so the buffer is cut to what was
            // really fetched.
            buffer.resize(static_cast<size_t>(got));
            out.swap(buffer);
            return 0;
        }
        if (errno != ERANGE) return errno;
    }
}

// Splits a listxattr buffer (names each ending in a NUL) into names.
std::vector<std::string> split_names(const std::string& buffer) {
    // "user.a", NUL, "user.b", NUL is 14 bytes: the first NUL is at 6, the next name starts at 7
    // and ends at 13, and start = 14 ends the loop.
    std::vector<std::string> names;
    size_t start = 0;
    while (start < buffer.size()) {
        size_t end = buffer.find('\0', start);
        if (end == std::string::npos) end = buffer.size();
        if (end > start) names.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

int write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked; the pointer and the count then move on by what
        // was taken and the loop writes the rest.
        ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return 0;
}

int copy_data(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        int rc = write_all(out, buffer, static_cast<size_t>(got));
        if (rc != 0) return rc;
    }
}

// Whether a failure to set attribute `name` on the copy may be passed over:
// a system namespace the process may not write.
bool tolerable_xattr_failure(const std::string& name, int error) {
    // EPERM on a "security." attribute is passed over, while the same error on a "user." attribute
    // makes the copy fail.
    bool user = name.compare(0, 5, "user.") == 0;
    return !user && (error == EPERM || error == EACCES);
}

int copy_xattrs(int in, int out) {
    std::string list;
    int rc = read_sized([in](char* p, size_t n) { return flistxattr(in, p, n); }, list);
    // A source file system without attributes has nothing to copy, which counts as success.
    if (rc == ENOTSUP) return 0;
    if (rc != 0) return rc;
    for (const std::string& name : split_names(list)) {
        std::string value;
        rc = read_sized(
            [in, &name](char* p, size_t n) { return fgetxattr(in, name.c_str(), p, n); }, value);
        if (rc == ENODATA) continue;  // removed meanwhile
        if (rc != 0) return rc;
        if (fsetxattr(out, name.c_str(), value.data(), value.size(), 0) != 0) {
            int error = errno;
            if (error == ENOTSUP) return 0;  // the target keeps no attributes
            if (!tolerable_xattr_failure(name, error)) return error;
        }
    }
    return 0;
}

// Why a file of this type cannot be copied, or 0 for a regular file.
int source_error(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// Copies data, mode and attributes from the open source to the new target.
int fill_copy(int in, int out, mode_t mode) {
    // The mode is set last, so the new file keeps the narrow mode it was created with until its
    // content is complete. fchmod, unlike open, is not subject to the umask.
    int rc = copy_data(in, out);
    if (rc == 0) rc = copy_xattrs(in, out);
    if (rc == 0 && fchmod(out, mode) != 0) rc = errno;
    return rc;
}

}  // namespace

std::string native(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

namespace {

// Every mode but "r" and "rb" may create or change the file.
void stream_point(const char* mode) {
    if (mode[0] != 'r' || std::string(mode).find('+') != std::string::npos)
        fault_point(fault_kind::create);
}

}  // namespace

FILE* open_stream(const std::string& name, const char* mode) {
    stream_point(mode);
    return fopen(native(name).c_str(), mode);
}

int open_stream(const std::string& name, const char* mode, FILE*& out) {
    stream_point(mode);
    out = fopen(native(name).c_str(), mode);
    return out ? 0 : errno;
}

int close_stream(FILE* f) {
    fault_point(fault_kind::write);
    // Has to be asked before fclose, after which the stream may not be touched. An earlier failed
    // write may have lost data although the flush now succeeds.
    bool failed_before = ferror(f) != 0;
    // Cleared so that an old errno is not taken for the flush's own; a flush that fails without
    // setting one ends as EIO below.
    errno = 0;
    int flushed = fflush(f);
    int error = flushed != 0 ? errno : 0;
    // The stream is closed whatever the flush gave, and the first error is the one reported.
    if (fclose(f) != 0 && error == 0) error = errno;
    if (error == 0 && (failed_before || flushed != 0)) error = EIO;
    return error;
}

int remove_file(const std::string& name) {
    fault_point(fault_kind::unlink);
    return result(unlink(native(name).c_str()));
}

int remove_tree(const std::string& name) {
    fault_point(fault_kind::unlink);
    std::error_code error;
    std::filesystem::remove_all(native(name), error);
    return error.value();
}

int rename_noreplace(const std::string& from, const std::string& to) {
    fault_point(fault_kind::rename);
    std::string f = native(from), t = native(to);
    if (syscall(SYS_renameat2, AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // ENOSYS comes from a kernel without the call, EINVAL from a file system without the flag.
    // Other errors, such as EEXIST and EXDEV, go straight to the caller.
    if (errno != ENOSYS && errno != EINVAL) return errno;
    return rename_by_link(from, to);
}

int rename_by_link(const std::string& from, const std::string& to) {
    std::string f = native(from), t = native(to);
    // link fails with EEXIST when the target exists, which keeps the promise never to replace it.
    // Until the unlink below, both names lead to the same file.
    if (link(f.c_str(), t.c_str()) != 0) return errno;
    if (unlink(f.c_str()) != 0) {
        // Saved first, because the unlink that takes the new name back may change errno.
        int error = errno;
        unlink(t.c_str());
        return error;
    }
    return 0;
}

int make_dir(const std::string& name) {
    fault_point(fault_kind::mkdir);
    return result(mkdir(native(name).c_str(), 0777));
}

bool exists(const std::string& name) {
    struct stat st;
    return lstat(native(name).c_str(), &st) == 0;
}

bool is_regular_file(const std::string& name) {
    struct stat st;
    return lstat(native(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int probe_for_reading(const std::string& name, bool& regular) {
    int fd = open(native(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : 0;
    // Set to false when fstat fails, but left as the caller had it when the open itself fails.
    regular = error == 0 && S_ISREG(st.st_mode);
    close(fd);
    return error;
}

bool is_directory(const std::string& name) {
    struct stat st;
    return stat(native(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creating or deleting an entry needs both write and search permission on the directory. access
// tests them for the real user ID, not the effective one.
bool can_write_in(const std::string& dir) { return access(native(dir).c_str(), W_OK | X_OK) == 0; }

int file_mtime(const std::string& name, time_t& out) {
    struct stat st;
    if (stat(native(name).c_str(), &st) != 0) return errno;
    out = st.st_mtime;
    return 0;
}

int file_size(const std::string& name, long long& out) {
    struct stat st;
    if (stat(native(name).c_str(), &st) != 0) return errno;
    out = static_cast<long long>(st.st_size);
    return 0;
}

int create_or_truncate(const std::string& name) {
    fault_point(fault_kind::create);
    int fd = open(native(name).c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    return result(close(fd));
}

std::string current_dir() {
    std::string buffer(256, '\0');
    for (;;) {
        // Going through c_str cuts the string at the first NUL, so the unused rest of the buffer
        // is not returned.
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.c_str());
        if (errno != ERANGE) return "";
        // Only ERANGE, a buffer too small, leads here: a path of 300 characters fails with 256
        // bytes and fits after one doubling to 512.
        buffer.resize(buffer.size() * 2);
    }
}

int change_dir(const std::string& name) { return result(chdir(native(name).c_str())); }

std::string absolute_path(const std::string& name) {
    std::string text = native(name);
    if (text.empty() || text[0] != '/') {
        std::string cwd = current_dir();
        if (cwd.empty()) return "";
        text = cwd + "/" + text;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // "/a/./b/../c" gives the parts "", "a", ".", "b", "..", "c": "b" is added and taken off
    // again, leaving "/a/c". With <= a text ending in '/' gets one more round, whose empty part is
    // dropped.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    // No parts left means the root, as for "/" or "/..".
    return out.empty() ? "/" : out;
}

int copy_file(const std::string& from, const std::string& to) {
    fault_point(fault_kind::create);
    // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
    int in = open(native(from).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    struct stat st;
    int error = fstat(in, &st) != 0 ? errno : source_error(st.st_mode);
    if (error != 0) {
        close(in);
        return error;
    }
    // The mask drops the set-user-ID, set-group-ID and sticky bits. The owner always gets read and
    // write, so 0444 becomes 0644.
    mode_t mode = (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
    std::string target = native(to);
    // O_EXCL gives EEXIST for an existing target. Mode 0600 keeps others out until fill_copy sets
    // the final mode.
    int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        int error = errno;
        close(in);
        return error;
    }
    int rc = fill_copy(in, out, mode);
    // close may be the first to report a failed write, so its error counts unless an earlier one
    // is already held.
    if (close(out) != 0 && rc == 0) rc = errno;
    close(in);
    // O_EXCL above guarantees that this call created the target, so no file that was there before
    // is deleted.
    if (rc != 0) unlink(target.c_str());
    return rc;
}

int set_xattr(const std::string& name, const std::string& attr, const std::string& value) {
    fault_point(fault_kind::write);
    // Flags of 0 let the call both create the attribute and replace an existing one.
    return result(setxattr(native(name).c_str(), attr.c_str(), value.data(), value.size(), 0));
}

int get_xattr(const std::string& name, const std::string& attr, std::string& value) {
    std::string path = native(name);
    return read_sized([&](char* p, size_t n) { return getxattr(path.c_str(), attr.c_str(), p, n); },
                      value);
}

int list_xattrs(const std::string& name, std::vector<std::string>& names) {
    std::string path = native(name);
    std::string list;
    int rc = read_sized([&](char* p, size_t n) { return listxattr(path.c_str(), p, n); }, list);
    if (rc == 0) names = split_names(list);
    return rc;
}

}  // namespace port
