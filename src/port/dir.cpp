// POSIX implementation of dir.h.
#include "port/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

#include "port/files.h"

namespace port {

namespace {

// Whether the entry is a regular file itself (links are not followed). The
// directory entry tells its type on most file systems; only where it does
// not is the file asked.
bool regular_entry(DIR* handle, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_REG;
    struct stat st;
    return fstatat(dirfd(handle), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

// The names of dir's entries that `keep` accepts, "." and ".." never.
template <typename Keep>
int list_entries(const std::string& dir, std::vector<std::string>& names, Keep keep) {
    DIR* handle = opendir(native(dir).c_str());
    if (handle == nullptr) return errno;
    std::vector<std::string> found;
    int rc = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(handle);
        if (entry == nullptr) {
            rc = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name != "." && name != ".." && keep(handle, entry)) found.push_back(name);
    }
    closedir(handle);
    if (rc == 0) names.swap(found);
    return rc;
}

}  // namespace

int list_regular_files(const std::string& dir, std::vector<std::string>& names) {
    return list_entries(dir, names, regular_entry);
}

int list_other_entries(const std::string& dir, std::vector<std::string>& names) {
    return list_entries(
        dir, names, [](DIR* handle, const dirent* entry) { return !regular_entry(handle, entry); });
}

}  // namespace port
