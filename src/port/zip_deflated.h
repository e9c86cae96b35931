// Platform layer, inside the zip writer: members deflated here and handed to
// libzip ready-made, with their size and CRC, so that libzip stores them as
// they are. One compressor serves a whole archive and is only reset between
// members; RIPs are small and many, and a compressor set up for each (as
// libzip does by itself) costs more than deflating them.
#pragma once

#include <string>
#include <zip.h>
#include <zlib.h>

namespace port {

class member_deflater {
public:
    member_deflater();
    ~member_deflater();
    member_deflater(const member_deflater&) = delete;
    member_deflater& operator=(const member_deflater&) = delete;

    // A source for z holding data deflated at level 1 (what "zip -1"
    // makes), or nullptr with error set.
    zip_source_t* source(zip_t* z, const std::string& data, std::string& error);

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace port
