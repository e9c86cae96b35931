/*
 * Checks the decimal readers against outside text that is malformed, padded or too large. A table
 * drives leading_number through both its plain-digit path and its strtoll fallback, and the later
 * tests cover the range check and the separated form built on it.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Eighteen nines are the longest run plain_digits takes; nineteen digits, a sign, leading blanks
// or the long zero-padded 12 fall through to strtoll, which holds overflow at LLONG_MAX or
// LLONG_MIN.
TEST(NumberTest, LeadingNumberNeverWrapsAndNeedsADigit) {
    struct {
        const char* text;
        bool read;
        long long value;
        // Null where no number is read, as end is then left unset.
        const char* rest;
    } cases[] = {
        {"42abc", true, 42, "abc"},
        {"  -7d", true, -7, "d"},
        {"+5", true, 5, ""},
        {"99999999999999999999", true, LLONG_MAX, ""},
        {"-99999999999999999999", true, LLONG_MIN, ""},
        {"4294967297", true, 4294967297LL, ""},
        {"0", true, 0, ""},
        {"007/", true, 7, "/"},
        {"999999999999999999 1", true, 999999999999999999LL, " 1"},
        {"9223372036854775807x", true, LLONG_MAX, "x"},
        {"9223372036854775808", true, LLONG_MAX, ""},
        {"0000000000000000000000012:", true, 12, ":"},
        {"-", false, 0, nullptr},
        {" ", false, 0, nullptr},
        {"", false, 0, nullptr},
        {"x1", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        long long value = 0;
        const char* end = nullptr;
        EXPECT_EQ(leading_number(c.text, value, &end), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (c.rest) {
            EXPECT_STREQ(end, c.rest) << c.text;
        }
    }
}

TEST(NumberTest, RangeIsCheckedAfterReading) {
    long long value = -5;
    EXPECT_TRUE(leading_number_in("65535", 0, 65535, value));
    EXPECT_EQ(value, 65535);
    EXPECT_FALSE(leading_number_in("65536", 0, 65535, value));
    // This is 2^64 + 1, which would wrap to 1 and pass the range; held at LLONG_MAX, it is
    // refused.
    EXPECT_FALSE(leading_number_in("18446744073709551617", 0, 65535, value));
    EXPECT_FALSE(leading_number_in("-1", 0, 65535, value));
    EXPECT_FALSE(leading_number_in("none", 0, 65535, value));
    EXPECT_EQ(value, 65535);
}

TEST(NumberTest, SeparatedNumbersCountWhatWasRead) {
    long long v[3] = {};
    EXPECT_EQ(separated_numbers("5/12/126", '/', v, 3), 3);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 12);
    EXPECT_EQ(v[2], 126);
    // The third field has no digit, so reading stops with two values stored.
    EXPECT_EQ(separated_numbers("1/-2147483649/x", '/', v, 3), 2);
    EXPECT_EQ(v[1], -2147483649LL);
    EXPECT_EQ(separated_numbers("1:2", '/', v, 3), 1);
    EXPECT_EQ(separated_numbers("1/99999999999999999999/3 tail", '/', v, 3), 3);
    EXPECT_EQ(v[1], LLONG_MAX);
    EXPECT_EQ(separated_numbers("", '/', v, 3), 0);
}

}  // namespace
