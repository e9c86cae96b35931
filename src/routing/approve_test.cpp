/*
 * Writes approval lists into a temporary home directory and checks which advertiser and address
 * pairs they approve. The lists are loaded by the first approval question or by load_all, so a
 * test has to write its files and change the configuration before that point. Reported errors are
 * read back from captured stderr, while load_file is called directly where the exception itself
 * matters.
 */
#include "routing/approve.h"

#include <gtest/gtest.h>

#include "core/config.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::write_file;

// GoogleTest builds a new fixture for each test, so every test starts with an empty, unloaded set.
class ApproveTest : public home_testing::HomeTest {
protected:
    // Goes through approved, so the first call in a test also loads the lists.
    bool is_approved(const char* advertiser, const char* address) {
        return approved(lists, addr(advertiser), addr(address));
    }

    approve lists;
};

TEST_F(ApproveTest, BadLinesAreReportedAndTheRestOfTheFileIsRead) {
    write_file(home.file("links.ap"),
               "; a comment\n"
               "\n"
               "   \t\n"
               "2:5020/1\n"
               "2:5020/1 2:5020/2 2:5020/3\n"
               "2:5020/1 abc def\n"
               "  2:5020/1\t 2:5021/*  \r\n");
    testing::internal::CaptureStderr();
    load_all(lists);
    std::string out = testing::internal::GetCapturedStderr();
    const std::string at = " at " + home.file("links.ap") + ":";
    EXPECT_EQ(out, "Error: approve::load_line: Syntax error in .ap line (2:5020/1" + at +
                       "4)\n"
                       "Error: approve::load_line: Syntax error in .ap line "
                       "(2:5020/1 2:5020/2 2:5020/3" +
                       at +
                       "5)\n"
                       "Error: aatoi: Invalid argument (Non-digit in number abc def" +
                       at + "6)\n");
    ASSERT_EQ(lists.pairs.size(), 1u);
    EXPECT_TRUE(is_approved("2:5020/1", "2:5021/*"));
    EXPECT_FALSE(is_approved("2:5020/1", "2:5020/2"));
}

TEST_F(ApproveTest, EntriesApproveExactlyWhatTheyNameInTheirOrder) {
    write_file(home.file("a.ap"), "2:5020/1 2:5021/*\n2:5020/1 2:5022/7\n");
    write_file(home.file("b.AP"), "2:5020/1 2:5021/*\n");
    EXPECT_TRUE(is_approved("2:5020/1", "2:5021/*"));
    EXPECT_TRUE(is_approved("2:5020/1", "2:5022/7"));
    EXPECT_FALSE(is_approved("2:5020/1", "2:5021/5"));    // a pattern is not matched
    EXPECT_FALSE(is_approved("2:5020/1", "2:5022/7.3"));  // nor is a node's point
    EXPECT_FALSE(is_approved("2:5022/7", "2:5020/1"));    // the advertiser comes first
    EXPECT_FALSE(is_approved("2:5020/2", "2:5021/*"));
    EXPECT_EQ(lists.pairs.size(), 2u);  // same pair in two files
}

// The first question finds no list and still marks the object loaded, so the same question stays
// false after a matching file appears.
TEST_F(ApproveTest, ListsAreReadOnceAtTheFirstTest) {
    EXPECT_FALSE(lists.loaded);
    EXPECT_FALSE(is_approved("2:5020/1", "2:5021/*"));
    EXPECT_TRUE(lists.loaded);
    write_file(home.file("late.ap"), "2:5020/1 2:5021/*\n");
    EXPECT_FALSE(is_approved("2:5020/1", "2:5021/*"));
}

// Calls load_file itself because load_all would catch and print the exception.
TEST_F(ApproveTest, AnUnreadableFileIsReportedWithItsName) {
    string name = cfg.DIR + "/missing.ap";
    try {
        lists.load_file(name);
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(std::string(e.where), "approve::load_file");
        EXPECT_EQ(std::string(e.what), std::string("Can't open file") + name.c_str());
    }
}

// The directory search throws before any file is opened; load_all reports it, and the answer is a
// plain false.
TEST_F(ApproveTest, AMissingHomeDirectoryLeavesTheSetEmpty) {
    cfg.DIR = (home.path() + "/nowhere").c_str();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(is_approved("2:5020/1", "2:5021/*"));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("FindFirst error"), std::string::npos) << out;
    EXPECT_TRUE(lists.loaded);
}

}  // namespace
