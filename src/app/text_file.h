// Text files of the system: a stream that closes itself, and the reader of
// the line-oriented files (configuration lists, link files, the route base),
// which passes over empty lines and ';' comments.
#pragma once

#include <cstdio>

#include "text/string.h"

// Closes the stream when it goes out of scope, unless closed before.
class stream_guard {
public:
    explicit stream_guard(FILE* f) : f_(f) {}
    ~stream_guard() {
        if (f_) std::fclose(f_);
    }
    stream_guard(const stream_guard&) = delete;
    stream_guard& operator=(const stream_guard&) = delete;
    // Closes now; 0 or EOF as fclose answers (0 when already closed).
    int close() {
        if (!f_) return 0;
        FILE* f = f_;
        f_ = nullptr;
        return std::fclose(f);
    }

private:
    FILE* f_;
};

// How much white space a meaningful line loses: the leading blanks and tabs
// only, or all surrounding white space.
enum class line_trim { leading, both };

// Next line, trimmed and cut at its first CR or LF; empty lines and lines
// starting with ';' are passed over. False at end of file; a read error
// throws the Ex_Errno of string::load.
bool read_meaningful_line(FILE* f, string& line, line_trim trim = line_trim::leading);
