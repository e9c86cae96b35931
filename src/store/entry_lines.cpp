// Entry lines of the operator's list files; see entry_lines.h.
#include "store/entry_lines.h"

#include "app/exceptions.h"

void for_each_entry_line(FILE* f, const std::function<void(const string&)>& each) {
    for (;;) {
        string line;
        try {
            line.load(f);
        } catch (const Ex_EOF&) {
            return;
        }
        line.strip_ws();
        line.strip_crlf();
        if (line.empty() || line[0] == ';') continue;
        each(line);
    }
}
