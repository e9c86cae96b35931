// Reading a text file the way a fixed-size line buffer does: a line ends at
// a line feed (a carriage return right before it is not part of the line),
// and a line longer than the buffer comes out as several pieces of `width`
// characters followed by the rest, which is an empty piece when the length
// is a multiple of `width` and the line ended with a line feed.
#pragma once

#include <cstdio>

#include "text/string.h"

class line_pieces {
public:
    // REQUIRES: f open for reading, width > 0.
    line_pieces(FILE* f, int width) : file_(f), width_(width) {}

    // The next piece; false at the end of the file or on a read error.
    bool next(string& piece);
    // The number of the line the last piece came from; the first line is 1.
    int line() const { return line_; }

private:
    FILE* file_;
    int width_;
    int line_ = 0;
    bool line_ended_ = true;  // the last piece ended its line
};
