// Little-endian 32-bit integers in byte buffers: the binary files of the
// system (routed-file tails, stored message headers, the message-ID base)
// store every number least significant byte first. The readers never look
// past the end of the buffer they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace le {

// Writes v as four bytes at out[0..3], least significant first.
inline void put32(unsigned char* out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Four bytes at bytes[0..3] as a signed value.
inline int32_t get32(const unsigned char* bytes) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// The four bytes at offset `at` of a buffer of `size` bytes. False (and v
// untouched) when they do not all lie inside the buffer.
inline bool get32_at(const unsigned char* bytes, size_t size, size_t at, int32_t& v) {
    if (at > size || size - at < 4) return false;
    v = get32(bytes + at);
    return true;
}

// v as a four-byte string, ready to be written.
inline std::string encode32(int32_t v) {
    unsigned char b[4];
    put32(b, v);
    return std::string(reinterpret_cast<const char*>(b), 4);
}

// The 16-bit forms, for the stored message header's words.
inline void put16(unsigned char* out, uint16_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
}

inline uint16_t get16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Appends v to out as two bytes, least significant first.
inline void append16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

}  // namespace le
