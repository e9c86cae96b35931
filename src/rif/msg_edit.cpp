// In-place changes to stored messages; see msg_edit.h.
#include "rif/msg_edit.h"

#include <cstdint>
#include <string>

#include "port/file_handle.h"
#include "rif/msg_header.h"
#include "text/exceptions.h"

namespace {

// Changes stored messages in place through a read-write handle that each operation opens and
// closes itself. The attribute functions give rewrite_attribute a bit operation, which it applies
// between get_header and put_header, so a header that cannot be read whole is not written back.
// msg_add_via_lines leaves the header alone: via_position picks the offset and via_lines builds
// the bytes written there. The result of close is checked as well as that of the write, since an
// error may show up only then.
void open_message(port::file_handle& f, const string& file, const char* where, const char* what) {
    throw_if_errno(f.open(file.c_str(), port::open_mode::read_write), where, what + file);
}

// Reads the header, changes its attribute word and writes it back whole.
template <class Change>
void rewrite_attribute(const string& file, const char* where, Change change) {
    port::file_handle f;
    open_message(f, file, where, "Can't open ");
    msg_header header;
    get_header(f, header, file);
    header.set_attribute(change(header.attribute()));
    put_header(f, header, file);
    throw_if_errno(f.close(), "msg_mark_sent", "Can't write *.msg header of " + file);
}

std::string via_lines(const std::vector<addr>& path) {
    std::string lines;
    for (const addr& a : path)
        lines += std::string("\x01Via ") + a.to_string().c_str() + ", relayed with VASK\r";
    // An empty path gives this zero alone, which rewrites the old terminator or supplies a missing
    // one.
    lines.push_back('\0');
    return lines;
}

// Where the Via lines go: on the text's terminating zero when the last byte
// of the text is one, else at the end of the file.
long long via_position(port::file_handle& f, const string& file) {
    const char* where = "msg_add_via_lines";
    long long size = 0;
    throw_if_errno(f.size(size), where, "Can't seek in " + file);
    if (size < static_cast<long long>(msg_layout::header_size))
        throw Ex_Fail(where, "Message shorter than its header", file);
    // Without text the last byte belongs to the header, so it must not be taken for a terminator
    // even when it is zero.
    if (size == static_cast<long long>(msg_layout::header_size)) return size;
    unsigned char last = 0;
    size_t got = 0;
    throw_if_errno(f.read_at(size - 1, &last, 1, got), where, "Can't seek in " + file);
    // A 196-byte file ending in zero gives 195, so the new lines overwrite that zero.
    return got == 1 && last == 0 ? size - 1 : size;
}

}  // namespace

void msg_mark_sent(const string& file) {
    rewrite_attribute(file, "msg_mark_sent",
                      [](uint16_t a) { return static_cast<uint16_t>(a | msg_attr::sent); });
}

void msg_clean_bad_flags(const string& file) {
    rewrite_attribute(file, "msg_clean_bad_flags", [](uint16_t a) {
        return static_cast<uint16_t>(a & msg_attr::keep_on_arrival);
    });
}

void msg_drop_file_attach(const string& file) {
    rewrite_attribute(file, "msg_drop_file_attach", [](uint16_t a) {
        return static_cast<uint16_t>(a & ~msg_attr::file_attached);
    });
}

void msg_add_via_lines(const string& file, const std::vector<addr>& path) {
    const char* where = "msg_add_via_lines";
    port::file_handle f;
    open_message(f, file, where, "Can't reopen ");
    long long at = via_position(f, file);
    std::string lines = via_lines(path);
    throw_if_errno(f.write_at(at, lines.data(), lines.size()), where, "Error writing to " + file);
    throw_if_errno(f.close(), where, "Error writing to " + file);
}
