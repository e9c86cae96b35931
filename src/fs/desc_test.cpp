// Description lists and file descriptions in a scratch directory.
#include "fs/desc.h"

#include <gtest/gtest.h>
#include <cerrno>

#include "fs/desc_list.h"
#include "port/files.h"
#include "testing/failure_text.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::read_file;
using port::testing::ScratchDir;
using port::testing::write_file;

using failure_testing::failure_of;

// Checks the description lists, the splitting of file names and the three places set_desc writes
// to. Tests prepare "files.bbs" in a scratch directory, call the functions and compare the raw
// bytes of the lists or the text of the failure. Where the file system has no user attributes,
// checks that need them are skipped or expect the failure instead. This helper turns the program's
// string into a std::string for those comparisons.
std::string text(const string& s) { return s.c_str(); }

class DescTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    void TearDown() override {
        // Empty unless enter_dir() ran. The old directory is restored here, before the fixture's
        // members are destroyed and the scratch directory with them.
        if (!saved_cwd.empty()) port::change_dir(saved_cwd);
    }
    void enter_dir() {
        // Must be read before the change, or TearDown would have nowhere to return to.
        saved_cwd = port::current_dir();
        ASSERT_EQ(port::change_dir(dir.path()), 0);
    }
    bool user_attributes() {
        // Tries a real attribute on a file of its own, as support depends on the file system
        // holding the directory. The probe file stays there but is in no list.
        std::string probe = dir.file("probe");
        write_file(probe, "");
        return port::set_xattr(probe, "user.probe", "x") == 0;
    }

    ScratchDir dir;
    // Built from dir, so it must stay declared after it; the list itself is not created here.
    std::string list = dir.file("files.bbs");
    std::string saved_cwd;
};

TEST(DescNames, DirectoryAndBaseName) {
    struct Case {
        const char* file;
        const char* list;
        const char* base;
    } cases[] = {
        {"a/b/x.zip", "a/b/files.bbs", "x.zip"},
        {"IN\\x.zip", "IN\\files.bbs", "x.zip"},
        {"x.zip", "./files.bbs", "x.zip"},
        {"/x.zip", "/files.bbs", "x.zip"},
        {"a/", "a/files.bbs", ""},
    };
    // In "a/" nothing follows the separator, so the list lies in that directory and the base name
    // is empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(text(list_file_for(c.file, "files.bbs")), c.list);
        EXPECT_EQ(text(base_name(c.file)), c.base);
    }
}

TEST_F(DescTest, FindInList) {
    // A line counts for 1023 characters. The name and its blank take 9 of them, so 1014 of the
    // 2000 letters are expected back.
    std::string long_line = "long.zip " + std::string(2000, 'd');
    // The 1023 letters fill the first chunk exactly, so "cut.zip tail" would start the next one.
    // It must be skipped as the rest of an overlong line and not found as an entry.
    std::string cut_entry = std::string(1023, 'p') + "cut.zip tail";
    write_file(list,
               "FILE.ZIP  First one \r\n"
               "file.zip Second\r\n"
               "unix.arj\tlf only\n"
               "bare.zip\r\n"
               "  indented.zip text\n" +
                   long_line + "\n" + cut_entry + "\n" + "last.zip no line end");
    // Two entries differ only in letter case and the first wins for either spelling. A name must
    // match whole, so "file.zi" is not found, and neither is the entry that starts with blanks.
    struct Case {
        const char* name;
        std::string result;
    } cases[] = {
        {"file.zip", "First one"},
        {"File.Zip", "First one"},
        {"unix.arj", "lf only"},
        {"bare.zip", ""},
        {"long.zip", std::string(1014, 'd')},
        {"last.zip", "no line end"},
        {"file.zi", "find_in_list: not found (file.zi)"},
        {"indented.zip", "find_in_list: not found (indented.zip)"},
        {"cut.zip", "find_in_list: not found (cut.zip)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        try {
            got = text(find_in_list(list.c_str(), c.name));
        } catch (const Ex_EOF& e) {
            // Thrown again inside failure_of so that a missing entry becomes text and fits the
            // same table as the found ones. Other exceptions are not caught and fail the test.
            got = failure_of([&e] { throw e; });
        }
        EXPECT_EQ(got, c.result);
    }
    std::string missing = dir.file("descript.ion");
    // A list that cannot be opened gives another message than a name that is not in it.
    EXPECT_EQ(failure_of([&] { find_in_list(missing.c_str(), "x"); }),
              "find_in_list: Can't open (" + missing + ")");
}

TEST_F(DescTest, AddToListAppendsOneCrLfLineEachTime) {
    add_to_list(list.c_str(), "a.zip", "First");
    add_to_list(list.c_str(), "a.zip", "Second");
    add_to_list(list.c_str(), "b.zip", "two\r\nlines\n");
    // The CR and LF inside the text become two blanks and the final LF one more, so the third call
    // still adds a single line.
    EXPECT_EQ(read_file(list), "a.zip First\r\na.zip Second\r\nb.zip two  lines \r\n");
    // The second entry for the name is in the file, but the search stops at the first.
    EXPECT_EQ(text(find_in_list(list.c_str(), "A.ZIP")), "First");
    // Opening for append creates a missing file but not the missing directory "no", so the call
    // fails.
    std::string unreachable = dir.file("no/files.bbs");
    EXPECT_EQ(failure_of([&] { add_to_list(unreachable.c_str(), "a", "b"); }),
              "find_in_list: Can't create or open (" + unreachable + ")");
}

TEST_F(DescTest, SetDescWritesListsAndSubject) {
    // Without attributes the third step would fail and set_desc would throw.
    if (!user_attributes()) GTEST_SKIP() << "no user extended attributes";
    std::string file = dir.file("got.zip");
    write_file(file, "data");
    write_file(list, "old.zip Old file\r\n");
    // With a backslash before the name the entry must still hold "got.zip" alone and land in the
    // same directory's lists.
    set_desc((dir.path() + "\\got.zip").c_str(), "New file");
    EXPECT_EQ(read_file(list), "old.zip Old file\r\ngot.zip New file\r\n");
    EXPECT_EQ(read_file(dir.file("descript.ion")), "got.zip New file\r\n");
    std::string subject;
    ASSERT_EQ(port::get_xattr(file, "user..SUBJECT", subject), 0);
    // The length of 4 is given because the last of these bytes is a NUL, at which a plain literal
    // would end.
    EXPECT_EQ(subject, std::string("\xFD\xFF\x08\x00", 4) + "New file");
    EXPECT_EQ(text(get_desc(file.c_str())), "New file");
}

TEST_F(DescTest, NameWithoutDirectoryUsesTheCurrentDirectory) {
    enter_dir();
    // Fails because no list exists yet; the message shows that the path was built with "./".
    EXPECT_EQ(failure_of([] { get_desc("here.zip"); }), "find_in_list: Can't open (./files.bbs)");
    write_file(dir.file("here.zip"), "data");
    bool attributes = user_attributes();
    std::string outcome = failure_of([] { set_desc("here.zip", "Local"); });
    // Without attributes only the third step fails, so the outcome changes while both lists are
    // written all the same.
    EXPECT_EQ(outcome, attributes ? "no error" : "set_desc: some method failed (here.zip)");
    EXPECT_EQ(read_file(dir.file("files.bbs")), "here.zip Local\r\n");
    EXPECT_EQ(read_file(dir.file("descript.ion")), "here.zip Local\r\n");
    EXPECT_EQ(text(get_desc("here.zip")), "Local");
}

TEST_F(DescTest, EveryStepRunsWhenOneFails) {
    // The file itself is missing, so its attribute cannot be set.
    std::string file = dir.file("gone.zip");
    EXPECT_EQ(failure_of([&] { set_desc(file.c_str(), "Gone"); }),
              "set_desc: some method failed (" + file + ")");
    // Adding to a list does not look at the described file, so both entries are written although
    // it is missing.
    EXPECT_EQ(read_file(list), "gone.zip Gone\r\n");
    EXPECT_EQ(read_file(dir.file("descript.ion")), "gone.zip Gone\r\n");

    // "files.bbs" cannot be opened: the other list and the attribute follow.
    if (!user_attributes()) return;
    ASSERT_EQ(port::remove_file(list), 0);
    // A directory under the list's name cannot be opened for writing, which makes the first step
    // fail while the other two can succeed.
    ASSERT_EQ(port::make_dir(list), 0);
    std::string other = dir.file("other.zip");
    write_file(other, "data");
    EXPECT_EQ(failure_of([&] { set_desc(other.c_str(), "Other"); }),
              "set_desc: some method failed (" + other + ")");
    // The entry from the first part is still there, as this list was not removed in between.
    EXPECT_EQ(read_file(dir.file("descript.ion")), "gone.zip Gone\r\nother.zip Other\r\n");
    std::string subject;
    EXPECT_EQ(port::get_xattr(other, "user..SUBJECT", subject), 0);
}

}  // namespace
