// Reading the text of a stored netmail message line by line, and picking
// out its kludge lines (lines that begin with the byte 01).
#pragma once

#include <cstddef>

#include "port/file_handle.h"
#include "rif/msg_header.h"
#include "text/string.h"

// Reads a message's bytes in order from a starting offset, through a small
// buffer. The file must stay open while the reader is used.
class msg_text_reader {
public:
    explicit msg_text_reader(port::file_handle& file, long long offset = msg_layout::header_size)
        : file_(file), offset_(offset) {}

    // The next byte, or -1 at the end of the file. Ex_Errno ("mail
    // load_line", "Error reading data") on a read error.
    int next_byte();

private:
    port::file_handle& file_;
    long long offset_;
    unsigned char buffer_[4096];
    size_t filled_ = 0;
    size_t at_ = 0;
};

// The next text line. A carriage return or the end of the file ends it,
// line feeds are dropped; the line is collected in pieces of at most 4095
// bytes, and a zero byte cuts its piece there. When the line's first piece
// is empty (end of file, empty line, or the text's terminating zero) the
// text is over: Ex_EOF ("mail load_line"). Read errors: Ex_Errno.
void load_line(msg_text_reader& in, string& line);

// Reads lines up to the next kludge line that has a blank or tab after its
// 01 byte and splits it into name (one trailing ':' removed) and value
// (surrounding blanks removed). Kludges without a value are passed over.
// Ex_EOF when the text ends first.
void next_kludge(msg_text_reader& in, string& name, string& value);
