// Reading a RIP file: one keyword and its value per line, then the checks
// that complete or refuse the record.
#include "store/rip.h"

#include <cerrno>
#include <string>

#include "core/output.h"
#include "core/text_file.h"
#include "port/files.h"
#include "store/line_pieces.h"
#include "text/exceptions.h"

namespace {

// Lines of more than 198 characters are taken as pieces of this width.
const int rip_line_width = 199;

// A RIP is a few dozen lines; its path and seen-by lists grow by a line or
// two per node it passes. A file beyond these limits is refused unread (the
// size) or at the first line too many, so that a hostile file costs neither
// memory nor time.
const long long rip_max_size = 1024 * 1024;
const int rip_max_lines = 1000;

struct load_marks {
    bool type = false;
    bool created = false;
    bool from = false;
    bool ad = false;
    bool off = false;
    bool search = false;
    bool creator = false;
};

using keyword_action = void (*)(rip& r, const string& value, load_marks& seen);

struct keyword_row {
    const char* keyword;
    keyword_action apply;
};

const keyword_row keyword_table[] = {
    {"FROM",
     [](rip& r, const string& v, load_marks& seen) {
         r.from = lower(v) == "myself" ? main_address : word_address(v);
         seen.from = true;
     }},
    {"TO", [](rip& r, const string& v, load_marks&) { r.to = word_address(v); }},
    {"TYPE",
     [](rip& r, const string& v, load_marks& seen) {
         r.type = rip_type_value(v);
         seen.type = true;
     }},
    {"HOPS", [](rip& r, const string& v, load_marks&) { r.hops = hop_count(v); }},
    {"CREATED",
     [](rip& r, const string& v, load_marks& seen) {
         r.created_s(v);
         seen.created = true;
     }},
    {"AD",
     [](rip& r, const string& v, load_marks& seen) {
         r.ad = word_address(v);
         seen.ad = true;
     }},
    {"OFF",
     [](rip& r, const string& v, load_marks& seen) {
         r.off = word_address(v);
         seen.off = true;
     }},
    {"CREATOR",
     [](rip& r, const string& v, load_marks& seen) {
         r.creator = word_address(v);
         seen.creator = true;
     }},
    {"PATH",
     [](rip& r, const string& v, load_marks&) {
         string first, rest;
         v.parse(first, rest);
         r.path.push_back(word_address(first));
     }},
    {"FLAGS",
     [](rip& r, const string& v, load_marks&) {
         string text = v;
         parse_flags(r.plus_flags, text, '+');
         parse_flags(r.minus_flags, text, '-');
         parse_flags(r.not_flags, text, '!');
     }},
    {"CAPAS", [](rip& r, const string& v, load_marks&) { r.capas = v; }},
    {"SEARCH",
     [](rip& r, const string& v, load_marks& seen) {
         r.search = v;
         seen.search = true;
     }},
    {"SEENBY", [](rip& r, const string& v, load_marks&) { r.seenby.push_back(word_address(v)); }},
};

void read_line(rip& r, const string& line, load_marks& seen) {
    string keyword, value;
    line.parse(keyword, value);
    keyword = upper(keyword);
    for (const keyword_row& row : keyword_table) {
        if (keyword == row.keyword) {
            row.apply(r, value, seen);
            return;
        }
    }
    r.extra_lines.push_back(line);
}

// The sender declares its capabilities under its own address; words under
// another address do not count, and a first word that is no address at all
// is just as much a mismatch.
bool capas_address_is_sender(const string& first, const addr& from) {
    if (first.empty()) return false;
    try {
        return addr(first) == from;
    } catch (const Ex_Arg&) {
        return false;
    }
}

bool rif_capable(const rip& r) {
    string first, words;
    r.capas.parse(first, words);
    if (!capas_address_is_sender(first, r.from)) {
        print_info("addr mismatch, capas invalidated: " + r.capas + " (don't worry)");
        return false;
    }
    words = upper(words);
    words.strip_ws();
    string word;
    while (words.parse(word, words))
        if (word == "RIF") return true;
    return word == "RIF";
}

void complete(rip& r, const load_marks& seen, const string& name) {
    const char* where = "rip::load";
    if (!seen.type) r.type = RIP_AD;
    if (!seen.created || !seen.from) throw Ex_Fail(where, "Incomplete RIP", name);
    if (r.type == RIP_AD && !seen.ad) throw Ex_Fail(where, "No AD field in AD-type RIP", name);
    if (r.type == RIP_OFF && !seen.off) throw Ex_Fail(where, "No OFF field in OFF-type RIP", name);
    if (r.type == RIP_SEARCH && !seen.search)
        throw Ex_Fail(where, "No SEARCH field in SEARCH-type RIP", name);
    if (r.type == RIP_NOP) {
        if (!seen.ad) throw Ex_Fail(where, "Unknown RIP type", name);
        print_warning("There's AD field, assuming AD-type RIP: " + name);
        r.type = RIP_AD;
    }
    if (!seen.creator) {
        r.creator = r.from;
        print_warning("There's no Creator field, assuming myself as creator: " + name);
    }
    if (!rif_capable(r)) {
        add_flag(r.minus_flags, "RIF");
        print_warning("Rip is from non-RIF capable VASK, adding -RIF flag");
    }
}

}  // namespace

void rip::load(const string& name) {
    std::string text;
    int rc = port::read_whole_file(name.c_str(), text, rip_max_size);
    if (rc == EFBIG) throw Ex_Fail("rip::load", "RIP too large", name);
    if (rc != 0) throw Ex_Fail("rip::load", "Can't open", name);
    hops = 0;
    capas = "";
    path.clear();
    seenby.clear();
    load_marks seen;
    line_pieces lines(text, rip_line_width);
    string line;
    for (int count = 1; lines.next(line); ++count) {
        if (count > rip_max_lines) throw Ex_Fail("rip::load", "RIP has too many lines", name);
        try {
            read_line(*this, line, seen);
        } catch (General_Ex& e) {
            locate(e, name, lines.line());
            throw;
        }
    }
    complete(*this, seen, name);
}
