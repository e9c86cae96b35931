// Extended attribute values in the standard OS/2 EA value formats.
//
// Layouts (every 16-bit number least significant byte first):
//   single text (EAT_ASCII):         FFFD, n, n text bytes
//   multi-valued, multi-type (MVMT): FFDF, code page 0, k,
//                                    k entries of (FFFD, n, n text bytes)
//   multi-valued, single-type (MVST): FFDE, code page 0, k, FFFD,
//                                    k entries of (n, n text bytes)
// n is a text's length, k the number of texts. No text carries a terminating
// zero. A whole value fits the 16-bit value length of the EA structures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/string.h"

namespace ea {

constexpr std::uint16_t EAT_ASCII = 0xFFFD;
constexpr std::uint16_t EAT_MVMT = 0xFFDF;
constexpr std::uint16_t EAT_MVST = 0xFFDE;
constexpr std::uint16_t code_page = 0;

constexpr std::size_t max_value_length = 65535;
constexpr std::size_t max_name_length = 255;

// The EAT_ASCII value of a text. A text too long for a value raises Ex_Arg
// (where "set_ea_ASCII", what "text too big to fit in EA").
std::string ascii_value(const string& text);

// The EAT_MVMT / EAT_MVST value of a list of texts, in list order. A list too
// long for a value raises Ex_Arg (where "set_ea_MVMT_ASCII" or
// "set_ea_MVST_ASCII", what "vector too big to fit in EA", empty extra).
std::string mvmt_value(const std::vector<string>& texts);
std::string mvst_value(const std::vector<string>& texts);

}  // namespace ea
