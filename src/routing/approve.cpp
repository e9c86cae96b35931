// Approval lists; see approve.h.
#include "routing/approve.h"

#include "core/config.h"
#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/text_file.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

bool has_blank(const string& text) {
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == ' ' || text[i] == '\t') return true;
    return false;
}

}  // namespace

// Splits the line at its first gap and checks both halves before anything is stored, so a line
// that throws leaves no pair behind. "2:5020/1 2:5020/2 2:5020/3" gives the rest "2:5020/2
// 2:5020/3", whose blank marks the third word.
void approve::load_line(const string& line) {
    string first, rest;
    if (!line.parse(first, rest))
        throw Ex_Arg("approve::load_line", "Syntax error in .ap line", line);
    addr advertiser(first);
    addr address(rest);
    // The address parser ignores what follows a number, so a third word would
    // otherwise pass unnoticed and approve something the operator did not list.
    if (has_blank(rest)) throw Ex_Arg("approve::load_line", "Syntax error in .ap line", line);
    pairs.insert({advertiser, address});
}

void approve::load_file(const string& file) {
    print_debug("Loading approvements from " + file);
    FILE* f = open_text_file(file, "r", "approve::load_file", "Can't open file" + file);
    stream_guard guard(f);
    // Trimming both ends keeps a trailing blank from looking like a third word. A throw from
    // load_line costs that one line.
    for_each_meaningful_line(f, file, line_trim::both,
                             [&](const string& line) { load_line(line); });
}

void load_all(approve& lists) {
    if (lists.loaded) return;
    print_debug("Loading .ap files...");
    try {
        for (filer f(cfg.DIR, "*.ap"); f.valid(); f.next()) {
            // Caught per file, so the files after a failing one are still read; the outer handler
            // covers the directory search itself.
            try {
                lists.load_file(home_files::path(f.name()));
            } catch (const General_Ex& e) {
                print_exception(e);
            }
        }
    } catch (const General_Ex& e) {
        print_exception(e);
    }
    // Set after a failure too, so a missing directory is reported once and not at every test.
    lists.loaded = true;
}

bool approved(approve& lists, const addr& advertiser, const addr& address) {
    load_all(lists);
    return lists.pairs.count({advertiser, address}) != 0;
}
