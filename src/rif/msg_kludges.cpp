// Line and kludge reading for stored messages; see msg_kludges.h.
#include "rif/msg_kludges.h"

#include <string>

#include "text/exceptions.h"

namespace {

// The limit counts bytes kept in a piece; dropped line feeds do not count towards it.
const size_t piece_size = 4095;
const char kludge_mark = '\x01';

}  // namespace

int msg_text_reader::next_byte() {
    if (at_ == filled_) {
        int err = file_.read_at(offset_, buffer_, sizeof buffer_, filled_);
        if (err) throw Ex_Errno("mail load_line", "Error reading data", err);
        offset_ += static_cast<long long>(filled_);
        at_ = 0;
        // At the end both indexes are 0 and the offset has not moved, so another call tries the
        // read again.
        if (filled_ == 0) return -1;
    }
    return buffer_[at_++];
}

void load_line(msg_text_reader& in, string& line) {
    std::string collected;
    for (bool first = true;; first = false) {
        std::string piece;
        bool ended = false;
        while (!ended && piece.size() < piece_size) {
            int c = in.next_byte();
            if (c < 0 || c == '\r')
                ended = true;
            else if (c != '\n')
                piece.push_back(static_cast<char>(c));
        }
        const char* text = piece.c_str();  // the piece ends at its first zero byte
        // Only the first piece can end the text. A line of exactly 4095 bytes leaves an empty
        // second piece, which adds nothing and must not throw.
        if (first && *text == '\0') throw Ex_EOF("mail load_line", "End of message text", "");
        collected += text;
        if (ended) break;
    }
    line = collected.c_str();
}

void next_kludge(msg_text_reader& in, string& name, string& value) {
    for (;;) {
        string line;
        load_line(in, line);
        // This loop has no end test of its own: load_line leaves it by throwing Ex_EOF, which also
        // happens at an empty line.
        if (line.c_str()[0] != kludge_mark) continue;
        line.strip_leading(1);
        if (!line.parse(name, value)) continue;
        if (name.length() > 0 && name.c_str()[name.length() - 1] == ':')
            name.strip(name.length() - 1, 1);
        return;
    }
}
