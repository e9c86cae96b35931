// Piecewise line reader; see line_pieces.h.
#include "store/line_pieces.h"

#include <string>

bool line_pieces::next(string& piece) {
    std::string text;
    int c = EOF;
    while (static_cast<int>(text.size()) < width_) {
        c = std::getc(file_);
        if (c == EOF || c == '\n') break;
        if (c == '\r') {
            int after = std::getc(file_);
            if (after == '\n') {
                c = '\n';
                break;
            }
            if (after != EOF) std::ungetc(after, file_);
        }
        text.push_back(static_cast<char>(c));
    }
    bool line_ended = c == '\n';
    if (text.empty() && !line_ended) return false;
    if (line_ended_) ++line_;
    line_ended_ = line_ended;
    piece = text.c_str();
    return true;
}
