// Reading line-oriented text files; see text_file.h.
#include "app/text_file.h"

#include "app/exceptions.h"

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
        // Cut before the emptiness test: in leading mode a line end still in place would let a
        // blank line pass as meaningful.
        line.strip_crlf();
        if (!line.empty() && line[0] != ';') return true;
    }
}
