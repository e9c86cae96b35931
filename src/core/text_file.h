// Text files of the system: a stream that closes itself, and the reader of
// the line-oriented files (configuration lists, link files, the route base),
// which passes over empty lines and ';' comments.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "port/files.h"
#include "text/exceptions.h"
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

// The meaningful lines of a file, counted, so that an error can say in
// which line of its file it stands.
class meaningful_lines {
public:
    // REQUIRES: f open for reading; it stays owned by the caller.
    explicit meaningful_lines(FILE* f, line_trim trim = line_trim::leading)
        : file_(f), trim_(trim) {}
    // Next line, trimmed and cut at its first CR or LF; empty lines and
    // lines starting with ';' are passed over. False at end of file; a read
    // error throws the Ex_Errno of string::load.
    bool next(string& line);
    // The number of the line next() returned last; the first line is 1.
    int number() const { return number_; }
    // Whether a NUL byte cut the line next() returned last.
    bool held_nul() const { return held_nul_; }
    // Whether every line read so far was returned as it stood in the file,
    // ended by a line feed: none passed over, trimmed or cut.
    bool verbatim() const { return verbatim_; }

private:
    FILE* file_;
    line_trim trim_;
    int number_ = 0;
    bool held_nul_ = false;
    bool verbatim_ = true;
};

// Throws Ex_Arg "NUL character in line" when a NUL byte cut the line
// that lines returned last: such a line is bad, its rest is lost.
void refuse_cut_line(const meaningful_lines& lines, const string& line);

// Places an error in line `number` of the file `name`: the extra becomes
// its first quote_width characters (escaped, see quoted_line) followed by
// " at name:number", so the message names the file and the line.
void locate(General_Ex& e, const string& name, int number);

using line_failure = std::function<void(const string& line, const General_Ex& e)>;

// Calls handle with every meaningful line of f, read from the file `name`.
// A line cut by a NUL byte is a bad line, not handled. A General_Ex for it
// or from handle is located (see locate) and goes to report (by
// default written with print_exception), and the next line follows; a read
// error ends the walk with its exception. Answers whether the file held
// nothing but lines handed over as they stood (see meaningful_lines::verbatim).
bool for_each_meaningful_line(FILE* f, const string& name, line_trim trim,
                              const std::function<void(const string&)>& handle,
                              const line_failure& report = nullptr);

// Opens name with the stdio mode; Ex_Errno (where, what, errno) when it
// cannot be opened.
FILE* open_text_file(const string& name, const char* mode, const string& where, const string& what);

// Lines gathered in memory and written to a stream in large pieces, for
// files of many lines. A failed write throws the Ex_Errno of string::save.
class line_buffer {
public:
    // REQUIRES: f open for writing; it stays owned by the caller.
    explicit line_buffer(FILE* f) : file_(f) {}
    // The next line is appended to text(), then end_line() called.
    std::string& text() { return text_; }
    void end_line();
    // Writes what is gathered; called before the stream is closed.
    void flush();

private:
    static constexpr std::size_t piece = 64 * 1024;
    FILE* file_;
    std::string text_;
};
