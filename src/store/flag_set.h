// Flag sets of RIPs and routes: distinct words in capitals, sorted by byte
// order. "RIF" in the minus set marks a route that carries no RIFs; "NA" in
// the minus set is weighed by the route comparison.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "text/string.h"

// Held behind one pointer, which stays null while the set is empty: a route
// base holds three sets for every route, and most of them are empty.
class flag_set {
public:
    using const_iterator = const string*;
    using iterator = const_iterator;
    using value_type = string;

    flag_set() = default;
    flag_set(std::initializer_list<string> words);
    flag_set(const flag_set& other);
    flag_set& operator=(const flag_set& other);
    flag_set(flag_set&&) noexcept = default;
    flag_set& operator=(flag_set&&) noexcept = default;

    bool empty() const { return !words_ || words_->empty(); }
    std::size_t size() const { return words_ ? words_->size() : 0; }
    const_iterator begin() const { return words_ ? words_->data() : nullptr; }
    const_iterator end() const { return words_ ? words_->data() + words_->size() : nullptr; }
    // Inserts word in byte order, unless it is there already.
    void insert(const string& word);
    std::size_t count(const string& word) const;
    void clear() { words_.reset(); }

    friend bool operator==(const flag_set& a, const flag_set& b);

private:
    std::unique_ptr<std::vector<string>> words_;
};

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
