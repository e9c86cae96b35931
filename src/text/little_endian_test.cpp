// The little-endian helpers: round trips and reads that stop at the end.
#include "text/little_endian.h"

#include <gtest/gtest.h>

namespace {

TEST(LittleEndian, RoundTripsAndNeverReadsPastTheEnd) {
    unsigned char b[6] = {0};
    le::put32(b + 1, -2);
    EXPECT_EQ(b[1], 0xFE);
    EXPECT_EQ(b[4], 0xFF);
    int32_t v = 0;
    EXPECT_TRUE(le::get32_at(b, 6, 1, v));
    EXPECT_EQ(v, -2);
    // With six bytes, offset 2 is the last that fits, since 6 - 2 leaves exactly four.
    EXPECT_TRUE(le::get32_at(b, 6, 2, v));
    EXPECT_FALSE(le::get32_at(b, 6, 3, v));
    // Offset 7 must fail on at > size, because the unsigned 6 - 7 would wrap and seem to leave
    // room.
    EXPECT_FALSE(le::get32_at(b, 6, 7, v));
    EXPECT_FALSE(le::get32_at(b, 3, 0, v));
    EXPECT_EQ(le::encode32(11), std::string("\x0b\0\0\0", 4));
    le::put16(b, 0x1234);
    EXPECT_EQ(le::get16(b), 0x1234);
    std::string out = "x";
    le::append16(out, 0x1234);
    EXPECT_EQ(out, "x\x34\x12");
}

}  // namespace
