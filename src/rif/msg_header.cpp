// Reading and writing the stored message header; see msg_header.h.
#include "rif/msg_header.h"

#include <cstring>

#include "text/exceptions.h"
#include "text/little_endian.h"

uint16_t msg_header::word_at(size_t offset) const { return le::get16(bytes.data() + offset); }

void msg_header::set_word_at(size_t offset, uint16_t value) {
    le::put16(bytes.data() + offset, value);
}

bool msg_header::subject(string& out) const {
    const unsigned char* field = bytes.data() + msg_layout::subject_offset;
    if (!std::memchr(field, 0, msg_layout::subject_size)) return false;
    out = string(field);
    return true;
}

void get_header(port::file_handle& file, msg_header& header) {
    size_t got = 0;
    throw_if_errno(file.read_at(0, header.bytes.data(), header.bytes.size(), got), "get_header",
                   "Can't read *.msg header");
    if (got < header.bytes.size())
        throw Ex_Fail("get_header", "Can't read *.msg header", "file shorter than 190 bytes");
}

void put_header(port::file_handle& file, const msg_header& header) {
    throw_if_errno(file.write_at(0, header.bytes.data(), header.bytes.size()), "msg_mark_sent",
                   "Can't write *.msg header");
}
