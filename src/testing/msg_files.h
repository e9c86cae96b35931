// Test support for stored messages: message files made from a header with
// chosen fields (every other header byte set to a recognisable pattern)
// and a text.
#pragma once

#include <cstdint>
#include <string>

#include "rif/msg_header.h"
#include "text/little_endian.h"

namespace msg_testing {

struct header_fields {
    uint16_t orig_net = 5;
    uint16_t orig_node = 6;
    uint16_t dest_net = 2;
    uint16_t dest_node = 3;
    uint16_t attribute = 0;
    std::string subject = "Hello";
};

// The 190 header bytes: a pattern without zero bytes, then the fields.
inline std::string header_bytes(const header_fields& f) {
    std::string h(msg_layout::header_size, '\0');
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<char>(0x41 + i % 50);
    h.replace(msg_layout::subject_offset, msg_layout::subject_size,
              std::string(msg_layout::subject_size, '\0'));
    h.replace(msg_layout::subject_offset, f.subject.size(), f.subject);
    auto word = [&h](size_t offset, uint16_t v) {
        unsigned char b[2];
        le::put16(b, v);
        h[offset] = static_cast<char>(b[0]);
        h[offset + 1] = static_cast<char>(b[1]);
    };
    word(msg_layout::orig_net_offset, f.orig_net);
    word(msg_layout::orig_node_offset, f.orig_node);
    word(msg_layout::dest_net_offset, f.dest_net);
    word(msg_layout::dest_node_offset, f.dest_node);
    word(msg_layout::attribute_offset, f.attribute);
    return h;
}

inline std::string message(const header_fields& f, const std::string& text) {
    return header_bytes(f) + text;
}

}  // namespace msg_testing
