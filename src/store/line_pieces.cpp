// Piecewise line reader; see line_pieces.h.
#include "store/line_pieces.h"

#include <string>

bool line_pieces::next(string& piece) {
    std::string text;
    bool line_ended = false;
    // The width is tested before the line end is read. With width 3, "abc\n" gives "abc", then an
    // empty piece that ends the line.
    while (static_cast<int>(text.size()) < width_ && at_ < text_.size()) {
        char c = text_[at_++];
        if (c == '\n') {
            line_ended = true;
            break;
        }
        if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
            ++at_;
            line_ended = true;
            break;
        }
        text.push_back(c);
    }
    if (text.empty() && !line_ended) return false;
    // The number rises only if the previous piece ended its line, so all pieces of a long line
    // share one number.
    if (line_ended_) ++line_;
    line_ended_ = line_ended;
    piece = text.c_str();
    return true;
}
