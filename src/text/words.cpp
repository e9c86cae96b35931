// Word splitting over views; see words.h.
#include "text/words.h"

std::string_view stripped(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && is_blank(text[start])) ++start;
    size_t end = text.size();
    while (end > start && is_trailing_space(text[end - 1])) --end;
    return text.substr(start, end - start);
}

bool next_word(std::string_view& text, std::string_view& word) {
    size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        word = text;
        text = {};
        return false;
    }
    word = text.substr(0, blank);
    text = stripped(text.substr(blank));
    return true;
}
