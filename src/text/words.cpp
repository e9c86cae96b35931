// Word splitting over views; see words.h.
#include "text/words.h"

std::string_view stripped(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && is_blank(text[start])) ++start;
    size_t end = text.size();
    while (end > start && is_trailing_space(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// A plain loop: find_first_of looks each character up in the set with a
// call of its own.
bool next_word(std::string_view& text, std::string_view& word) {
    size_t blank = 0;
    while (blank < text.size() && !is_blank(text[blank])) ++blank;
    if (blank == text.size()) {
        word = text;
        text = {};
        return false;
    }
    word = text.substr(0, blank);
    text = stripped(text.substr(blank));
    return true;
}
