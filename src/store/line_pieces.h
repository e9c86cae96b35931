// Reading a text the way a fixed-size line buffer does: a line ends at a
// line feed (a carriage return right before it is not part of the line), and
// a line longer than the buffer comes out as several pieces of `width`
// characters followed by the rest, which is an empty piece when the length
// is a multiple of `width` and the line ended with a line feed. A piece
// holding a NUL ends there, as the buffer's text would.
#pragma once

#include <string_view>

#include "text/string.h"

class line_pieces {
public:
    // REQUIRES: width > 0; text outlives the reader.
    line_pieces(std::string_view text, int width) : text_(text), width_(width) {}

    // The next piece; false at the end of the text.
    bool next(string& piece);
    // The number of the line the last piece came from; the first line is 1.
    int line() const { return line_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    int width_;
    int line_ = 0;
    bool line_ended_ = true;  // the last piece ended its line
};
