// Flag-set operations shared by RIPs and routes; see flag_set.h.
#include "store/flag_set.h"

#include <algorithm>
#include <utility>

#include "text/exceptions.h"
#include "text/words.h"

namespace {

// The one order for both inserting and searching; if they differed, the binary searches would miss
// words and let duplicates in.
bool in_byte_order(const string& a, const string& b) { return a < b; }

}  // namespace

flag_set::flag_set(std::initializer_list<string> words) {
    for (const string& word : words) insert(word);
}

flag_set::flag_set(const flag_set& other)
    : words_(other.empty() ? nullptr : std::make_unique<std::vector<string>>(*other.words_)) {}

flag_set& flag_set::operator=(const flag_set& other) {
    // The copy is complete before it is moved in, so a failed allocation leaves this set as it
    // was.
    if (this != &other) *this = flag_set(other);
    return *this;
}

void flag_set::insert(const string& word) {
    if (!words_) words_ = std::make_unique<std::vector<string>>();
    auto at = std::lower_bound(words_->begin(), words_->end(), word, in_byte_order);
    // lower_bound gives the first word not below the new one, so the word is already present
    // unless it sorts before that one. "NA" goes between "B" and "RIF".
    if (at == words_->end() || in_byte_order(word, *at)) words_->insert(at, word);
}

std::size_t flag_set::count(const string& word) const {
    return std::binary_search(begin(), end(), word, in_byte_order) ? 1 : 0;
}

bool operator==(const flag_set& a, const flag_set& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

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
    // view points into text, so text is assigned only after parsing; if that throws, text is
    // unchanged.
    std::string_view view(text.c_str());
    parse_flags(set, view, sign);
    text = string(view);
}

void parse_flags(flag_set& set, std::string_view& text, char sign) {
    text = stripped(text);
    // Without the sign the set keeps its former words; text has merely been stripped.
    if (text.empty() || text[0] != sign) return;
    std::string_view list;
    next_word(text, list);
    list.remove_prefix(1);
    set.clear();
    if (list.empty()) return;
    // The whole list is checked before any word is added, but the old words are already gone:
    // after a throw the set is empty.
    for (char c : list)
        if (is_control(c))
            throw Ex_Arg("parse_flags", "Invalid argument",
                         "Control character in flags " + string(list));
    // "NA,,rif" gives "NA", an empty word and, after the loop, "RIF".
    for (size_t comma; (comma = list.find(',')) != std::string_view::npos;) {
        add_flag(set, string(list.substr(0, comma)));
        list = stripped(list.substr(comma + 1));
    }
    add_flag(set, string(list));
}

void add_flag(flag_set& set, const string& word) { set.insert(upper(word)); }

bool has_flag(const flag_set& set, const string& word) { return set.count(upper(word)) != 0; }
