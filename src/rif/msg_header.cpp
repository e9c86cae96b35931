// Reading and writing the stored message header; see msg_header.h.
#include "rif/msg_header.h"

#include <cstring>
#include <string_view>

#include "text/exceptions.h"
#include "text/little_endian.h"

// Moves the header between an open file and memory and gives access to its fields there.
// get_header fills all of bytes before the accessors are used, and put_header writes them all back
// at offset 0; set_word_at alters just two of them, so the fields not interpreted survive the
// trip.
uint16_t msg_header::word_at(size_t offset) const { return le::get16(bytes.data() + offset); }

void msg_header::set_word_at(size_t offset, uint16_t value) {
    le::put16(bytes.data() + offset, value);
}

string msg_header::subject() const {
    const char* field = reinterpret_cast<const char*>(bytes.data()) + msg_layout::subject_offset;
    // The search stops at the field's end, so the date behind it never joins the subject.
    const void* end = std::memchr(field, 0, msg_layout::subject_size);
    size_t length =
        end ? static_cast<size_t>(static_cast<const char*>(end) - field) : msg_layout::subject_size;
    return string(std::string_view(field, length));
}

void get_header(port::file_handle& file, msg_header& header, const string& name) {
    size_t got = 0;
    const string what = "Can't read *.msg header of " + name;
    throw_if_errno(file.read_at(0, header.bytes.data(), header.bytes.size(), got), "get_header",
                   what);
    // Reaching the end of the file early is not a read error, so the count is checked separately.
    if (got < header.bytes.size()) throw Ex_Fail("get_header", what, "file shorter than 190 bytes");
}

void put_header(port::file_handle& file, const msg_header& header, const string& name) {
    throw_if_errno(file.write_at(0, header.bytes.data(), header.bytes.size()), "msg_mark_sent",
                   "Can't write *.msg header of " + name);
}
