// The exception kinds: the error number as Ex_Errno's extra text, and the
// one helper that turns a failed call into an exception.
#include "text/exceptions.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <string>

namespace {

std::string text(const string& s) { return s.c_str(); }
std::string decimal(long n) { return std::to_string(n); }

TEST(Exceptions, ErrnoTextAndHelper) {
    Ex_Errno e("where", "what", 13);
    EXPECT_EQ(text(e.extra), "13");
    EXPECT_NO_THROW(throw_if_errno(0, "w", "x"));
    try {
        throw_if_errno(ENOENT, "port::open", "Open error");
        ADD_FAILURE() << "no throw for an error number";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(text(e.where), "port::open");
        EXPECT_EQ(text(e.what), "Open error");
        EXPECT_EQ(text(e.extra), decimal(ENOENT));
    }
}

}  // namespace
