// Approval lists: the operator's "*.ap" files in the home directory say which
// node may advertise which foreign address. Each entry line names the
// advertiser, then the advertised address; the lists are read once per run,
// at the first approval test.
#pragma once

#include <set>
#include <utility>

#include "addr/addr.h"
#include "text/string.h"

class approve {
public:
    // Reads one list file into the set; a bad line is reported and skipped.
    // Throws Ex_Errno ("Can't open file...") when the file cannot be opened.
    void load_file(const string& file);
    // Parses one entry line and adds its pair. Throws Ex_Arg ("Syntax error in
    // .ap line") when the line is not two words, or the address parser's Ex_Arg.
    void load_line(const string& line);

    bool loaded = false;
    // (advertiser, advertised address), ordered by the address order.
    std::set<std::pair<addr, addr>> pairs;
};

// Reads every "*.ap" file of the home directory unless already loaded; no
// failure escapes (each is reported). Marks the object loaded.
void load_all(approve& lists);

// Whether the pair is listed, loading the lists on first use. Entries compare
// by address equality: a pattern entry approves exactly that pattern.
bool approved(approve& lists, const addr& advertiser, const addr& address);
