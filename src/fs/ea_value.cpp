// Builders of the EA value formats; see ea_value.h for the layouts.
#include "fs/ea_value.h"

#include "text/exceptions.h"
#include "text/little_endian.h"

namespace ea {

namespace {

// Bytes of an entry's head counted against the value limit when a list
// entry is added (the type word and the length word).
constexpr std::size_t entry_head = 4;

void put_text(std::string& out, const string& text) {
    out.append(text.c_str(), static_cast<std::size_t>(text.length()));
}

// A list value: head, then one entry per text; `typed_entries` puts the
// entry type before each entry (MVMT) instead of once after the head (MVST).
std::string list_value(std::uint16_t type, bool typed_entries, const std::vector<string>& texts,
                       const char* where) {
    std::string value;
    le::append16(value, type);
    le::append16(value, code_page);
    le::append16(value, static_cast<std::uint16_t>(texts.size()));
    if (!typed_entries) le::append16(value, EAT_ASCII);
    for (const string& text : texts) {
        std::size_t length = static_cast<std::size_t>(text.length());
        if (value.size() + length + entry_head > max_value_length)
            throw Ex_Arg(where, "vector too big to fit in EA", "");
        if (typed_entries) le::append16(value, EAT_ASCII);
        le::append16(value, static_cast<std::uint16_t>(length));
        put_text(value, text);
    }
    return value;
}

}  // namespace

std::string ascii_value(const string& text) {
    std::size_t length = static_cast<std::size_t>(text.length());
    if (length + entry_head > max_value_length)
        throw Ex_Arg("set_ea_ASCII", "text too big to fit in EA", "");
    std::string value;
    le::append16(value, EAT_ASCII);
    le::append16(value, static_cast<std::uint16_t>(length));
    put_text(value, text);
    return value;
}

std::string mvmt_value(const std::vector<string>& texts) {
    return list_value(EAT_MVMT, true, texts, "set_ea_MVMT_ASCII");
}

std::string mvst_value(const std::vector<string>& texts) {
    return list_value(EAT_MVST, false, texts, "set_ea_MVST_ASCII");
}

}  // namespace ea
