/*
 * Checks the exact text that duration_text and json_string return for given inputs.
 */
#include "app/route_query.h"

#include <gtest/gtest.h>

namespace {

TEST(RouteQueryTest, DurationText) {
    EXPECT_EQ(std::string(duration_text(0).c_str()), "0s");
    EXPECT_EQ(std::string(duration_text(59).c_str()), "59s");
    EXPECT_EQ(std::string(duration_text(3600).c_str()), "1h 0m 0s");
    EXPECT_EQ(std::string(duration_text(2 * 86400 + 61).c_str()), "2d 0h 1m 1s");
    // The sign is written once, before the first unit.
    EXPECT_EQ(std::string(duration_text(-61).c_str()), "-1m 1s");
}

TEST(RouteQueryTest, JsonStringEscapesWhatJsonCannotHold) {
    EXPECT_EQ(std::string(json_string("2:5020/1.0@fidonet").c_str()), "\"2:5020/1.0@fidonet\"");
    EXPECT_EQ(std::string(json_string("a\"b\\c\n\x1b\xe9").c_str()),
              "\"a\\\"b\\\\c\\u000a\\u001b\\u00e9\"");
}

}  // namespace
