// Flag sets of RIPs and routes: distinct words in capitals, sorted by byte
// order. "RIF" in the minus set marks a route that carries no RIFs; "NA" in
// the minus set is weighed by the route comparison.
#pragma once

#include <string_view>

#include <set>

#include "text/string.h"

struct exact_string_order {
    bool operator()(const string& a, const string& b) const { return a < b; }
};

using flag_set = std::set<string, exact_string_order>;

// The words joined with ","; an empty set gives "".
string flags_text(const flag_set& set);
// When text (stripped) starts with sign: the first word (without the sign)
// becomes the set, split at ","; text keeps the rest. A lone sign gives an
// empty set; two commas in a row insert an empty word.
// Throws Ex_Arg when the list holds a control character.
void parse_flags(flag_set& set, string& text, char sign);
// The same over a view, which moves past the list.
void parse_flags(flag_set& set, std::string_view& text, char sign);
void add_flag(flag_set& set, const string& word);
bool has_flag(const flag_set& set, const string& word);
