// Storing EAs as "user." extended attributes of a file in a scratch directory.
#include "fs/ea.h"

#include <gtest/gtest.h>
#include <cerrno>

#include "port/files.h"
#include "testing/failure_text.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::ScratchDir;

using failure_testing::failure_of;

// Each test works on a fresh file "received.zip" that already carries one attribute, "user.probe".
// Setting it shows whether the file system keeps user attributes at all. It then serves as the
// neighbour that setting an EA must leave alone, and as the only name left after a refused value.
class EaTest : public ::testing::Test {
protected:
    // Only ENOTSUP skips the test; with another error the test goes on and its attribute checks
    // show the trouble.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        port::testing::write_file(file, "data");
        if (port::set_xattr(file, "user.probe", "x") == ENOTSUP)
            GTEST_SKIP() << "no user extended attributes in " << dir.path();
    }

    // A failed read comes back as the text "errno N", so a missing attribute shows up in a
    // comparison and can't pass for an empty value.
    std::string attribute(const std::string& name) {
        std::string value;
        int rc = port::get_xattr(file, name, value);
        return rc == 0 ? value : "errno " + std::to_string(rc);
    }

    // Must stay declared before file, whose initializer calls dir.file().
    ScratchDir dir;
    std::string file = dir.file("received.zip");
};

TEST_F(EaTest, HistoryIsStoredByteForByte) {
    set_ea_MVMT_ASCII(file.c_str(), ".HISTORY", {"Received as", "abc"});
    // The length 10 is given because the bytes contain zeros, at which a plain literal would end.
    // They are type FFDF, code page 0, count 2, then the first entry's type FFFD and length 0x0B =
    // 11.
    std::string expected("\xDF\xFF\x00\x00\x02\x00\xFD\xFF\x0B\x00", 10);
    expected += "Received as";
    // "abc" stands in a literal of its own: written straight after \x00 its letters would be read
    // as more hex digits of the escape.
    expected += std::string("\xFD\xFF\x03\x00", 4) + "abc";
    EXPECT_EQ(attribute("user..HISTORY"), expected);
    EXPECT_EQ(attribute("user.probe"), "x");
}

TEST_F(EaTest, EachFormatUnderItsName) {
    // The '\' has to work as a separator: the first write reaches the file through this name, and
    // the second, through the ordinary name, replaces "old".
    std::string backslashed = dir.path() + "\\received.zip";
    set_ea_ASCII(backslashed.c_str(), ".SUBJECT", "old");
    set_ea_ASCII(file.c_str(), ".SUBJECT", "New archive");
    set_ea_MVST_ASCII(file.c_str(), ".KEYPHRASES", {"a"});
    // The value has a zero in the middle, so only the length passed along tells where it ends.
    set_ea(file.c_str(), "RAW", "\x01\x00\x02", 3);
    EXPECT_EQ(attribute("user..SUBJECT"), std::string("\xFD\xFF\x0B\x00", 4) + "New archive");
    EXPECT_EQ(attribute("user..KEYPHRASES"),
              std::string("\xDE\xFF\x00\x00\x01\x00\xFD\xFF\x01\x00", 10) + "a");
    EXPECT_EQ(attribute("user.RAW"), std::string("\x01\x00\x02", 3));
}

TEST_F(EaTest, NameLengthLimit) {
    std::string longest(255, 'n');
    std::string too_long(256, 'n');
    // A 255-character name passes the check; Linux itself keeps attribute
    // names to 255 bytes with the "user." prefix, so the call fails there.
    EXPECT_EQ(failure_of([&] { set_ea_ASCII(file.c_str(), longest.c_str(), "d"); }),
              "set_ea: DosSetPathInfo error (" + std::to_string(ERANGE) + ")");
    EXPECT_EQ(failure_of([&] { set_ea_ASCII(file.c_str(), too_long.c_str(), "d"); }),
              "set_ea: EA name too long (" + too_long + ")");
    // With the five bytes of "user." this makes 255, the longest name Linux stores.
    std::string stored(250, 'n');
    set_ea_ASCII(file.c_str(), stored.c_str(), "d");
    EXPECT_EQ(attribute("user." + stored), std::string("\xFD\xFF\x01\x00", 4) + "d");
}

TEST_F(EaTest, RefusedValuesWriteNothing) {
    // Both formats refuse the second text: after the first one either value is 40010 bytes long (6
    // + 4 + 40000 or 8 + 2 + 40000), and 40010 + 40000 + 4 = 80014 is above 65535.
    std::vector<string> big(2, string(std::string(40000, 'v').c_str()));
    EXPECT_EQ(failure_of([&] { set_ea_MVMT_ASCII(file.c_str(), ".HISTORY", big); }),
              "set_ea_MVMT_ASCII: vector too big to fit in EA ()");
    EXPECT_EQ(failure_of([&] { set_ea_MVST_ASCII(file.c_str(), ".HISTORY", big); }),
              "set_ea_MVST_ASCII: vector too big to fit in EA ()");
    // One byte over the limit. A raw value passes through no builder, so set_ea itself has to
    // refuse it.
    std::string raw(65536, 'r');
    EXPECT_EQ(failure_of([&] { set_ea(file.c_str(), "RAW", raw.data(), raw.size()); }),
              "set_ea: EA value too big (RAW)");
    std::vector<std::string> names;
    ASSERT_EQ(port::list_xattrs(file, names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"user.probe"});
}

TEST_F(EaTest, SystemFailureCarriesErrno) {
    // The name is formed but no file is written under it, so the checks pass and the system call
    // is what fails.
    std::string missing = dir.file("missing");
    EXPECT_EQ(failure_of([&] { set_ea_ASCII(missing.c_str(), ".SUBJECT", "d"); }),
              "set_ea: DosSetPathInfo error (" + std::to_string(ENOENT) + ")");
}

}  // namespace
