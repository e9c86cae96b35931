// Word splitting over views of a text, without copying, by the rules of
// string::parse: a word ends at the first blank or tab, and what follows it
// is stripped of blanks and tabs in front and of blanks, tabs and line ends
// behind. For the readers of large files, where a copy per word would cost
// more than the reading.
#pragma once

#include <string_view>

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A blank, a tab or a line end (LF, VT, FF, CR).
inline bool is_trailing_space(char c) { return is_blank(c) || (c >= '\n' && c <= '\r'); }

// text without blanks and tabs in front and blanks, tabs and line ends behind.
std::string_view stripped(std::string_view text);

// Takes the first word off text, leaving the stripped rest. When text holds
// no blank or tab the word is all of it, text becomes empty and the answer
// is false.
bool next_word(std::string_view& text, std::string_view& word);
