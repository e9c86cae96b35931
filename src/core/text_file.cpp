// Reading line-oriented text files; see text_file.h.
#include "core/text_file.h"

#include "text/exceptions.h"
#include "core/output.h"

bool read_meaningful_line(FILE* f, string& line, line_trim trim) {
    for (;;) {
        try {
            line.load(f);
        } catch (const Ex_EOF&) {
            return false;
        }
        if (trim == line_trim::both)
            line.strip_ws();
        else
            line.strip_leading_ws();
        line.strip_crlf();
        if (!line.empty() && line[0] != ';') return true;
    }
}

void for_each_meaningful_line(FILE* f, line_trim trim,
                              const std::function<void(const string&)>& handle,
                              const line_failure& report) {
    string line;
    while (read_meaningful_line(f, line, trim)) {
        try {
            handle(line);
        } catch (const General_Ex& e) {
            if (report)
                report(line, e);
            else
                print_exception(e);
        }
    }
}

FILE* open_text_file(const string& name, const char* mode, const string& where,
                     const string& what) {
    FILE* f = nullptr;
    throw_if_errno(port::open_stream(name.c_str(), mode, f), where, what);
    return f;
}
