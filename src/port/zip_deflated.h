// Platform layer, inside the zip writer: members deflated here and handed to
// libzip ready-made, with their size and CRC, so that libzip stores them as
// they are. A compressor is only reset between members (RIPs are small and
// many, and a compressor set up for each, as libzip does by itself, costs
// more than deflating them), and a large archive's members are deflated by
// two threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <zip.h>

namespace port {

struct deflated_member {
    std::string bytes;  // raw deflate data
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// Every text deflated at level 1 (what "zip -1" makes), in order; false
// when the compressor fails.
bool deflate_members(const std::vector<const std::string*>& texts,
                     std::vector<deflated_member>& out);

// A source for z that libzip copies as it is, or nullptr with error set.
zip_source_t* deflated_source(zip_t* z, deflated_member&& member, std::string& error);

}  // namespace port
