// Reading line-oriented text files; see text_file.h.
#include "core/text_file.h"

#include <cerrno>

#include "core/output.h"
#include "text/exceptions.h"

// Turns a stream into trimmed, numbered lines and hands them to a callback. The walk asks next()
// for a line, refuses one cut by a NUL, calls the handler, and gives any General_Ex its file and
// line before reporting it and going on. Output takes the other way: lines gather in line_buffer
// and leave in large pieces, so the last flush() must come before the stream is closed.
bool meaningful_lines::next(string& line) {
    for (;;) {
        try {
            line.load(file_, &held_nul_);
        } catch (const Ex_EOF&) {
            return false;
        }
        ++number_;
        // Both values are taken before the trimming because the verbatim test below needs them.
        // "a\r\n" reads 3 characters and keeps 1, not the 2 that losing only the line feed would
        // leave, so it is not verbatim.
        const int read = line.length();
        const bool ended = read > 0 && line.c_str()[read - 1] == '\n';
        if (trim_ == line_trim::both)
            line.strip_ws();
        else
            line.strip_leading_ws();
        line.strip_crlf();
        const bool meaningful = !line.empty() && line[0] != ';';
        if (!meaningful || !ended || line.length() != read - 1) verbatim_ = false;
        if (meaningful) return true;
    }
}

namespace {

bool walk(FILE* f, const string& name, line_trim trim,
          const std::function<void(const string&)>& handle, const line_failure& report) {
    meaningful_lines lines(f, trim);
    string line;
    while (lines.next(line)) {
        try {
            // Inside the try, so that a cut line is located and reported like an error of the
            // handler and the walk goes on.
            refuse_cut_line(lines, line);
            handle(line);
        } catch (General_Ex& e) {
            locate(e, name, lines.number());
            if (report)
                report(line, e);
            else
                print_exception(e);
        }
    }
    return lines.verbatim();
}

}  // namespace

void refuse_cut_line(const meaningful_lines& lines, const string& line) {
    if (lines.held_nul()) throw Ex_Arg("text_file", "NUL character in line", line);
}

void locate(General_Ex& e, const string& name, int number) {
    string place;
    place.print(":%d", number);
    string quoted = quoted_line(e.extra);
    e.extra = (quoted.empty() ? string("at ") : quoted + " at ") + name + place;
}

bool for_each_meaningful_line(FILE* f, const string& name, line_trim trim,
                              const std::function<void(const string&)>& handle,
                              const line_failure& report) {
    return walk(f, name, trim, handle, report);
}

FILE* open_text_file(const string& name, const char* mode, const string& where,
                     const string& what) {
    FILE* f = nullptr;
    throw_if_errno(port::open_stream(name.c_str(), mode, f), where, what);
    return f;
}

void line_buffer::end_line() {
    text_ += '\n';
    // Tested only after a whole line, so a piece may exceed the limit by part of its last line.
    if (text_.size() >= piece) flush();
}

void line_buffer::flush() {
    if (text_.empty()) return;
    // Cleared so that an errno left by an earlier call is not blamed on this write; a short write
    // that sets none is reported as EIO.
    errno = 0;
    if (std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
        int err = errno;
        throw Ex_Errno("string::save", "Write error", err ? err : EIO);
    }
    text_.clear();
}
