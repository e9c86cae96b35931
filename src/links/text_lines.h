// Reading the link files: one meaningful line at a time, and a stream that
// closes itself.
#pragma once

#include <cstdio>

#include "text/string.h"

// Next line with leading blanks and tabs removed and cut at its first CR or
// LF; empty lines and ';' comments are passed over. False at end of file.
bool read_meaningful_line(FILE* f, string& line);

// Closes the stream when it goes out of scope (unless released).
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
