// Text files of the system: a stream that closes itself, and the reader of
// the line-oriented files (configuration lists, link files, the route base),
// which passes over empty lines and ';' comments.
#pragma once

#include <cstdio>
#include <functional>

#include "text/exceptions.h"
#include "port/files.h"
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
    // Closes now: 0, or the errno of a failed write or close (0 when
    // already closed).
    int close() {
        if (!f_) return 0;
        FILE* f = f_;
        f_ = nullptr;
        return port::close_stream(f);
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

// Calls handle with every meaningful line of f. A General_Ex from it goes to
// report (by default written with print_exception) and the next line
// follows; a read error ends the walk with its exception.
using line_failure = std::function<void(const string& line, const General_Ex& e)>;
void for_each_meaningful_line(FILE* f, line_trim trim,
                              const std::function<void(const string&)>& handle,
                              const line_failure& report = nullptr);

// Opens name with the stdio mode; Ex_Errno (where, what, errno) when it
// cannot be opened.
FILE* open_text_file(const string& name, const char* mode, const string& where,
                     const string& what);
