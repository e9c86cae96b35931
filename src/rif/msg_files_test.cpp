// Numbered names for new messages: the starting value from a directory,
// gaps, names that are not numbers, taken names and the counter's memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/files.h"
#include "rif/msg_files.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::ScratchDir;
using port::testing::write_file;

// Checks the starting value taken from a directory and the names counted up from it, using scratch
// directories filled with empty files. Most tests make their own msg_numbering so that the
// expected numbers are fixed; the process-wide counter keeps its value between calls, so its test
// compares names instead of numbers.
class MsgFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    void touch(const std::vector<std::string>& names) {
        for (const std::string& n : names) write_file(dir.file(n), "");
    }
    std::string next(msg_numbering& numbering) {
        return numbering.new_name(dir.path().c_str()).c_str();
    }
    ScratchDir dir;
};

struct highest_case {
    std::vector<std::string> names;
    long highest;
};

TEST_F(MsgFilesTest, HighestNumberStartsAboveEveryMessage) {
    // Names without a number, such as abc.msg, count as 0, as does the 20-digit one, while 7x.msg
    // counts as 7 and 12.txt does not match the pattern. 4.MSG has to match, or the last result
    // would be 1.
    const highest_case cases[] = {
        {{}, 1},
        {{"5.msg"}, 6},
        {{"1.msg", "2.msg"}, 3},
        {{"3.msg", "10.msg"}, 11},
        {{"abc.msg", "7x.msg", "12.txt"}, 8},
        {{"99999999999999999999.msg", "4.MSG"}, 5},
    };
    for (const highest_case& c : cases) {
        ScratchDir d;
        for (const std::string& n : c.names) write_file(d.file(n), "");
        EXPECT_EQ(highest_msg_number(d.path().c_str()), c.highest)
            << testing::PrintToString(c.names);
    }
}

TEST_F(MsgFilesTest, FirstNameInAnEmptyDirectoryIsTwo) {
    msg_numbering numbering;
    // The scan gives 1 and the counter is raised before use, hence 2. The next name is 3 although
    // 2.msg was never created.
    EXPECT_EQ(next(numbering), dir.file("2.msg"));
    EXPECT_EQ(next(numbering), dir.file("3.msg"));
}

TEST_F(MsgFilesTest, TakenNamesAreSkipped) {
    touch({"2.msg", "4.msg"});
    ASSERT_EQ(port::make_dir(dir.file("6.msg")), 0);  // not a message, but the name is taken
    msg_numbering numbering;
    // The scan ends at 5 (4 + 1) without counting the directory 6.msg; 6 is then tried, found
    // taken, and 7 is free.
    EXPECT_EQ(next(numbering), dir.file("7.msg"));
}

TEST_F(MsgFilesTest, CounterIsKeptAcrossDirectories) {
    ScratchDir other;
    write_file(other.file("40.msg"), "");
    msg_numbering numbering;
    EXPECT_EQ(next(numbering), dir.file("2.msg"));
    // The second directory is not scanned, so its 40.msg has no effect and the count goes from 2
    // to 3.
    EXPECT_EQ(numbering.new_name(other.path().c_str()), string(other.file("3.msg").c_str()));
}

TEST_F(MsgFilesTest, GivesUpAfterAThousandTakenNames) {
    // Directories take the names without raising the starting value, so the thousand tries run
    // from 2 to 1001.
    for (int n = 2; n <= 1001; ++n)
        ASSERT_EQ(port::make_dir(dir.file(std::to_string(n) + ".msg")), 0);
    msg_numbering numbering;
    try {
        next(numbering);
        FAIL() << "a taken name was handed out";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.where, "new_msg_name");
        EXPECT_EQ(e.what, "I'm tired to search for new msg name");
        EXPECT_EQ(e.extra, "):(");
    }
    // The counter stayed at 1001 after the failure.
    EXPECT_EQ(next(numbering), dir.file("1002.msg"));
}

TEST_F(MsgFilesTest, ProcessCounterHandsOutFreshNames) {
    std::string first = new_msg_name(dir.path().c_str()).c_str();
    write_file(first, "");
    std::string second = new_msg_name(dir.path().c_str()).c_str();
    EXPECT_NE(first, second);
    EXPECT_EQ(second.rfind(dir.path() + "/", 0), 0u);
    EXPECT_FALSE(port::exists(second));
}

TEST_F(MsgFilesTest, UnreadableDirectoryIsReported) {
    msg_numbering numbering;
    EXPECT_THROW(numbering.new_name(dir.file("missing").c_str()), Ex_Errno);
}

}  // namespace
