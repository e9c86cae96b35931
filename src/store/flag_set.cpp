// Flag-set operations shared by RIPs and routes; see flag_set.h.
#include "store/flag_set.h"

#include <utility>

#include "text/exceptions.h"

string flags_text(const flag_set& set) {
    string text;
    bool first = true;
    for (const string& word : set) {
        if (!first) text += ",";
        text += word;
        first = false;
    }
    return text;
}

// A lone sign is an empty list and gives an empty set; inside a list every
// piece between commas counts as it stands, so ",," inserts an empty word.
void parse_flags(flag_set& set, string& text, char sign) {
    text.strip_ws();
    if (std::as_const(text)[0] != sign) return;
    string list;
    text.parse(list, text);
    list.strip_leading(1);
    set.clear();
    if (list.empty()) return;
    if (holds_control(list))
        throw Ex_Arg("parse_flags", "Invalid argument", "Control character in flags " + list);
    string piece;
    while (list.parse(piece, ',', list)) add_flag(set, piece);
    add_flag(set, piece);
}

void add_flag(flag_set& set, const string& word) { set.insert(upper(word)); }

bool has_flag(const flag_set& set, const string& word) {
    return set.count(upper(word)) != 0;
}
