// Zip archives through libzip; see zip_archive.h.
#include "port/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <cerrno>
#include <ctime>
#include <utility>

#include "port/clock.h"
#include "port/fault.h"
#include "port/files.h"
#include "port/zip_deflated.h"

namespace port {

namespace {

zip_t* as_zip(void* archive) { return static_cast<zip_t*>(archive); }

// Sets the text and gives the code together, so that callers can report a fault inside the archive
// in one statement.
int fail(std::string& error, const std::string& text) {
    error = text;
    return EIO;
}

int add_member(zip_t* z, const zip_member& m, std::time_t now, std::string& error) {
    // member_source declares the tail's bytes as deflate data, which holds only when deflating
    // succeeded.
    if (!m.tail->deflated) return fail(error, "can't deflate " + m.name);
    zip_source_t* source = member_source(z, m.head, m.tail, now, error);
    if (!source) return EIO;
    if (zip_file_add(z, m.name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
        // libzip takes over the source only when the add succeeds; after a failure it must be
        // freed here, which also deletes the state behind it.
        zip_source_free(source);
        return fail(error, zip_strerror(z));
    }
    return 0;
}

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated, and a result of 0 counts as a full disk, since repeating it could loop
// forever.
int write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t wrote = ::write(fd, data, n);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
        data += wrote;
        n -= static_cast<size_t>(wrote);
    }
    return 0;
}

// The archive of the members, built in memory.
int build_zip(const std::vector<zip_member>& members, std::string& bytes, std::string& error) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t* z = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &e) : nullptr;
    if (!z) {
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
        // A failed open leaves the source with the caller. The error text was copied before
        // zip_error_fini released it.
        if (memory) zip_source_free(memory);
        return EIO;
    }
    zip_error_fini(&e);
    // Closing or discarding the archive drops its reference to the buffer. This second one keeps
    // the buffer readable afterwards and is given back by the zip_source_free at the end.
    zip_source_keep(memory);
    int err = 0;
    const std::time_t now = port::now();
    for (std::size_t i = 0; !err && i < members.size(); ++i)
        err = add_member(z, members[i], now, error);
    // Members are only registered until here; zip_close reads their sources and writes the
    // archive. When it fails the archive stays open, so the next line discards it, as it does
    // after a failed add.
    if (!err && zip_close(z) != 0) err = fail(error, zip_strerror(z));
    if (err) zip_discard(z);
    zip_stat_t st;
    if (!err && (zip_source_open(memory) != 0 || zip_source_stat(memory, &st) != 0))
        err = fail(error, "can't read the archive built");
    if (!err) {
        bytes.resize(static_cast<size_t>(st.size));
        if (zip_source_read(memory, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
            err = fail(error, "can't read the archive built");
        zip_source_close(memory);
    }
    zip_source_free(memory);
    return err;
}

}  // namespace

// Written whole under a scratch name beside the target, then renamed.
int write_zip(const std::string& name, const std::vector<zip_member>& members, std::string& error) {
    // Checked before anything is built, so a name already taken costs no work.
    if (exists(name)) {
        error = name + " exists";
        return EEXIST;
    }
    std::string bytes;
    int err = build_zip(members, bytes, error);
    if (err) return err;
    const std::string scratch = name + ".tmp";
    fault_point(fault_kind::create);
    ::unlink(native(scratch).c_str());
    // The unlink above removes a scratch file left by an earlier run, which O_EXCL would refuse.
    int fd = ::open(native(scratch).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "can't create " + scratch;
        return errno;
    }
    fault_point(fault_kind::write);
    err = write_all(fd, bytes.data(), bytes.size());
    // close can report a write error that came late, so it counts too, but it doesn't replace an
    // earlier error.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) err = rename_noreplace(scratch, name);
    if (err) {
        ::unlink(native(scratch).c_str());
        error = "can't write " + name;
    }
    return err;
}

zip_reader::~zip_reader() {
    // The archive was only read, so it is discarded, with nothing to write back.
    if (archive_) zip_discard(as_zip(archive_));
}

int zip_reader::open(const std::string& name, std::string& error) {
    int code = 0;
    zip_t* z = zip_open(native(name).c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
        return code == ZIP_ER_NOENT ? ENOENT : EIO;
    }
    archive_ = z;
    zip_int64_t entries = zip_get_num_entries(z, 0);
    // A negative count becomes 0, and the cap keeps the value within an int: of 2,000,000 entries
    // only the first 1,000,000 are visited.
    count_ = entries < 0 ? 0 : entries > 1000000 ? 1000000 : static_cast<int>(entries);
    return 0;
}

void zip_reader::entry(int i, std::string& name, bool& plain_file) const {
    zip_t* z = as_zip(archive_);
    // Raw means the name's bytes as stored, without conversion to another encoding. A null result
    // gives an empty name that is not a plain file.
    const char* stored = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    name = stored ? stored : "";
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    plain_file = stored && !name.empty() && name.back() != '/';
    if (plain_file &&
        zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &system,
                                         &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // Unix writers keep the file mode in the upper 16 bits: 0120777 there is a symbolic link
        // and is turned down. A mode without type bits, or an entry from another system, is judged
        // by its name alone.
        mode_t mode = attributes >> 16;
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) plain_file = false;
    }
}

int zip_reader::extract(int i, const std::string& to, std::string& error) {
    // Opened before the target is created, so an entry that can't be opened leaves no file behind.
    zip_file_t* member = zip_fopen_index(as_zip(archive_), static_cast<zip_uint64_t>(i), 0);
    if (!member) return fail(error, zip_strerror(as_zip(archive_)));
    fault_point(fault_kind::create);
    int fd = ::open(native(to).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved at once, because closing the member may change errno. The target is not removed on
        // this path, as it may be somebody else's file.
        int err = errno;
        zip_fclose(member);
        error = "can't create " + to;
        return err;
    }
    char buffer[65536];
    int err = 0;
    for (;;) {
        // 0 is the end of the data; a negative result covers damaged data, a checksum mismatch at
        // the end included.
        zip_int64_t got = zip_fread(member, buffer, sizeof buffer);
        if (got < 0) {
            err = fail(error, zip_file_strerror(member));
            break;
        }
        if (got == 0) break;
        err = write_all(fd, buffer, static_cast<size_t>(got));
        if (err) {
            error = "can't write " + to;
            break;
        }
    }
    if (::close(fd) != 0 && !err) {
        err = errno;
        error = "can't write " + to;
    }
    zip_fclose(member);
    // Reached only when this call created the file itself, so no file that was there before is
    // deleted.
    if (err) ::unlink(native(to).c_str());
    return err;
}

}  // namespace port
