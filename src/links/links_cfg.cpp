// Reading "links.cfg": one line per link, own address, link address, then
// modifier words that apply to the direction last selected (OUT at first).
#include "links/links.h"

#include <cstring>

#include "core/config.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/text_file.h"
#include "links/time_modifier.h"
#include "port/files.h"
#include "text/exceptions.h"

void links::load_user() {
    string name = home_files::path(home_files::links_cfg);
    FILE* f = open_text_file(name, "r", "links::load_user", "Can't open " + name);
    stream_guard guard(f);
    records.clear();
    // A bad line stays fatal, but its error names the file and the line.
    meaningful_lines lines(f);
    string line;
    while (lines.next(line)) {
        try {
            refuse_cut_line(lines, line);
            add_user(line);
        } catch (General_Ex& e) {
            locate(e, name, lines.number());
            throw;
        }
    }
}

namespace {

// What a modifier word works on: the link being built and its current
// direction.
struct modifier_target {
    vask::link& link;
    direction_rules* current;
};

// word: as written; value: the upper-case text after the keyword.
using modifier_action = void (*)(modifier_target&, const string& word, const string& value);

struct modifier {
    const char* keyword;  // compared with the upper-case word
    bool whole_word;      // the keyword is the whole word, not its start
    modifier_action apply;
};

void select_in(modifier_target& t, const string&, const string&) { t.current = &t.link.in_rules; }

void select_out(modifier_target& t, const string&, const string&) { t.current = &t.link.out_rules; }

// The address keeps the case it was written in (its domain).
void add_rule(modifier_target& t, const string& word, const string&) {
    restriction rule{word[0] != '-', addr(word.substr(1, 0))};
    t.current->rules.rules.push_back(rule);
}

void set_wildness(modifier_target& t, const string&, const string& value) {
    t.current->wild_level = wildness(value);
}

void set_time_plus(modifier_target& t, const string&, const string& value) {
    t.current->time_plus = time_plus_value(value);
}

const modifier modifiers[] = {
    {"IN", true, select_in}, {"OUT", true, select_out},      {"+", false, add_rule},
    {"-", false, add_rule},  {"WILD=", false, set_wildness}, {"TIME+=", false, set_time_plus},
};

const modifier* find_modifier(const string& upper_word) {
    for (const modifier& m : modifiers) {
        bool hit = m.whole_word
                       ? upper_word == m.keyword
                       : std::strncmp(upper_word.c_str(), m.keyword, std::strlen(m.keyword)) == 0;
        if (hit) return &m;
    }
    return nullptr;
}

}  // namespace

void links::add_user(string line) {
    const string whole = line;
    string own, address;
    if (!line.parse(own, line))
        throw Ex_Arg("links::add_user", "Incorrect line in links.cfg", whole);
    line.parse(address, line);
    vask::link l;
    l.our_address = addr(own);
    l.address = addr(address);
    modifier_target target{l, &l.out_rules};
    while (!line.empty()) {
        string word;
        line.parse(word, line);
        string upper_word = upper(word);
        const modifier* m = find_modifier(upper_word);
        if (m)
            m->apply(target, word, upper_word.substr(std::strlen(m->keyword), 0));
        else
            print_warning("Unknown modifier " + quoted_line(word) + " in " + quoted_line(whole));
    }
    records.push_back(l);
}
