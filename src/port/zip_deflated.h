// Platform layer, inside the zip writer: member data deflated here and
// handed to libzip ready-made, with its size and CRC, so that libzip stores
// it as it is.
//
// A member is a head, kept as it is, and a tail deflated once and shared:
// a RIP passed on to many links differs between them only in its first
// lines, and deflating every copy whole (each small, each needing its own
// code tables) would cost more than the rest of a pass. The member's data is
// a stored block of the head followed by the tail's deflate stream, which
// any inflater reads as one stream.
#pragma once

#include <zip.h>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace port {

// A text with its raw deflate form (no zlib header) and CRC.
struct deflated_text {
    std::string text;
    std::string bytes;
    std::uint32_t crc = 0;
    bool deflated = false;  // false when the compressor failed
};

// The text deflated at level 1 (what "zip -1" makes).
std::shared_ptr<const deflated_text> deflate_text(std::string text);

// A source for z that libzip copies as it is: the head stored, then the
// tail, as a plain file of mode 0644 last changed at mtime; nullptr with
// error set when libzip refuses it.
zip_source_t* member_source(zip_t* z, const std::string& head,
                            std::shared_ptr<const deflated_text> tail, std::time_t mtime,
                            std::string& error);

}  // namespace port
