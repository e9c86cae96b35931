// Line reading for the link files; see text_lines.h.
#include "links/text_lines.h"

#include "app/exceptions.h"

bool read_meaningful_line(FILE* f, string& line) {
    for (;;) {
        try {
            line.load(f);
        } catch (const Ex_EOF&) {
            return false;
        }
        line.strip_leading_ws();
        line.strip_crlf();
        if (!line.empty() && line[0] != ';') return true;
    }
}
