// Tests of file names: normalising, making names absolute against a
// directory, separator exchange and case-insensitive comparison.
#include "text/path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives std::string so that the checks compare exact bytes; comparing path values directly would
// ignore case.
std::string text(const string& s) { return s.c_str(); }

TEST(Path, BuiltFromTextIsFixed) {
    struct Case {
        const char* in;
        const char* want;
    };
    // White space goes before the separator is looked for, so the backslash ahead of " \r\n" is
    // found and removed. Just one separator goes, which is why a doubled one leaves one behind.
    const Case cases[] = {
        {"C:\\FTN\\", "C:\\FTN"},
        {"C:\\FTN\\\\", "C:\\FTN\\"},
        {" C:\\FTN\\OUT\\ \r\n", "C:\\FTN\\OUT"},
        {"C:\\", "C:"},
        {"/var/ftn/", "/var/ftn"},
        {"   ", ""},
        {"/", ""},
        {"", ""},
        {"name", "name"},
    };
    for (const Case& c : cases) {
        path from_string{string(c.in)};
        path from_text(c.in);
        EXPECT_EQ(text(from_string), c.want) << '"' << c.in << '"';
        EXPECT_EQ(text(from_text), c.want) << '"' << c.in << '"';
        EXPECT_EQ(from_string.length(), static_cast<int>(std::string(c.want).size()));

        // Appending to a default-built path bypasses the fixing constructor, so the raw text
        // reaches fix() here.
        path unfixed;
        unfixed += string(c.in);
        unfixed.fix();
        EXPECT_EQ(text(unfixed), c.want) << "fix(): " << c.in;
    }
}

TEST(Path, CopyOfAPathIsNotFixed) {
    path p("dir");
    p += string("\\");
    path copy(p);
    EXPECT_EQ(text(copy), "dir\\");
    EXPECT_TRUE(copy.same_rep(p));
    // The cast selects the constructor from string, which runs fix(); without it the copy
    // constructor would keep the trailing backslash.
    path refixed(static_cast<const string&>(p));
    EXPECT_EQ(text(refixed), "dir");
}

struct RelativeCase {
    const char* dir;
    const char* name;
    const char* want;
};

TEST(Path, MakeRelativeToDir) {
    // "D:x" has no backslash after the colon, so it counts as relative and is joined to the
    // directory. "/tmp/x" becomes "\tmp/x" and then takes the drive "C:", while the slash at index
    // 4 lies beyond the three converted characters. A directory given as "C:\" is first fixed to
    // "C:", so the join adds the single separator.
    const RelativeCase cases[] = {
        {"C:\\FTN", "file.zip", "C:\\FTN\\file.zip"},
        {"C:\\FTN", " file.zip \n", "C:\\FTN\\file.zip"},
        {"C:\\FTN", "/tmp/x", "C:\\tmp/x"},
        {"C:\\FTN", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
        {"C:\\FTN", "//srv/share/x", "\\\\srv/share/x"},
        {"C:\\FTN", "D:\\x", "D:\\x"},
        {"C:\\FTN", "D:/x/y", "D:\\x/y"},
        {"C:\\FTN", "D:x", "C:\\FTN\\D:x"},
        {"C:\\FTN", "a", "C:\\FTN\\a"},
        {"C:\\FTN", "..\\up", "C:\\FTN\\..\\up"},
        {"C:\\FTN", "sub\\", "C:\\FTN\\sub"},
        {"C:\\", "file", "C:\\file"},
        {"C:\\", "\\file", "C:\\file"},
        {"/home/node", "inbound/x.rif", "/home/node\\inbound/x.rif"},
        {"/home/node", "/tmp/x", "\\tmp/x"},
    };
    for (const RelativeCase& c : cases) {
        path p(c.name);
        p.make_relative_to_dir(path(c.dir));
        EXPECT_EQ(text(p), c.want) << c.dir << " + " << c.name;
        EXPECT_EQ(p.length(), static_cast<int>(std::string(c.want).size()));
    }
}

// Both handles share one buffer until the first slash is rewritten; the write through operator[]
// must detach p first.
TEST(Path, MakeRelativeLeavesSharedTextAlone) {
    path p("/tmp/x");
    path shared = p;
    p.make_relative_to_dir(path("C:\\FTN"));
    EXPECT_EQ(text(shared), "/tmp/x");
}

// Restores the global start_directory after each test, so that later tests, such as the one
// expecting its initial value, don't see the change.
class StartDirectory : public ::testing::Test {
protected:
    void SetUp() override { saved = start_directory; }
    void TearDown() override { start_directory = saved; }
    string saved;
};

TEST_F(StartDirectory, RelativeNamesResolveAgainstIt) {
    // The trailing backslash is dropped when the path is built from this text, so the result has
    // no doubled separator.
    start_directory = "C:\\FTN\\";
    EXPECT_EQ(text(make_relative_to_start_dir(path("x.zip"))), "C:\\FTN\\x.zip");
    EXPECT_EQ(text(make_relative_to_start_dir(path("\\x.zip"))), "C:\\x.zip");
    start_directory = "/srv/node";
    EXPECT_EQ(text(make_relative_to_start_dir(path("x.zip"))), "/srv/node\\x.zip");
    EXPECT_EQ(text(make_relative_to_start_dir(path("/abs/x.zip"))), "\\abs/x.zip");
}

TEST(Path, StartDirectoryIsUnknownUntilSet) { EXPECT_EQ(text(start_directory), "?:\\"); }

TEST(Path, SeparatorExchange) {
    struct Case {
        const char* in;
        const char* slashes;
        const char* backslashes;
    };
    const Case cases[] = {
        {"C:\\a/b\\c", "C:/a/b/c", "C:\\a\\b\\c"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        path p(c.in);
        path shared = p;
        p.to_slashes();
        EXPECT_EQ(text(p), c.slashes);
        // Works on the all-slash result of the step before, so even separators that began as
        // backslashes are converted back.
        p.to_backslashes();
        EXPECT_EQ(text(p), c.backslashes);
        EXPECT_EQ(text(shared), text(path(c.in)));
    }
}

// The larger compare_kind of the pair decides, so one path operand on either side is enough to
// make a comparison with a plain string ignore case.
TEST(Path, ComparesWithoutRegardToCase) {
    EXPECT_TRUE(path("c:\\ftn") == path("C:\\FTN"));
    EXPECT_TRUE(path("C:\\FTN") == string("c:\\ftn"));
    EXPECT_TRUE(string("c:\\ftn") == path("C:\\FTN"));
    EXPECT_TRUE(path("C:\\FTN") == "c:\\ftn");
    EXPECT_FALSE(path("C:\\FTN") == path("C:\\FTP"));
    EXPECT_TRUE(path("a") < string("B"));
    EXPECT_FALSE(string("B") < path("a"));
    EXPECT_EQ(nocase_string("x").compare_kind(), 1);
    EXPECT_EQ(path("x").compare_kind(), 1);
}

}  // namespace
