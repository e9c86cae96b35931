// Tests of the directory listing against the real file system.
#include "port/dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "testing/scratch_dir.h"

namespace port {
namespace {

using testing::ScratchDir;
using testing::write_file;

// The listing comes in the directory's own order, which differs between file systems, so names are
// sorted before a comparison. The argument is a copy, and the test's own vector keeps its order.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ListRegularFiles, PlainFilesOnly) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    write_file(dir.file("rip00001.rip"), "x");
    write_file(dir.file(".hidden.rip"), "x");
    // Mode 0444 takes the write permission away. The listing goes by the type of the entry alone,
    // so this file must still be reported.
    ASSERT_EQ(chmod(dir.file(".hidden.rip").c_str(), 0444), 0);
    write_file(dir.file("with\\backslash"), "x");
    // From here on the names look just like the plain file's, so only the type of the entry can
    // keep them out of the result.
    ASSERT_EQ(mkdir(dir.file("rip00002.rip").c_str(), 0777), 0);
    ASSERT_EQ(symlink("rip00001.rip", dir.file("rip00003.rip").c_str()), 0);
    ASSERT_EQ(symlink("/etc/hostname", dir.file("rip00004.rip").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("rip00005.rip").c_str(), 0666), 0);

    // The entry put in beforehand must be gone afterwards, which shows that the listing replaces
    // the vector rather than appending to it.
    std::vector<std::string> names = {"stale"};
    ASSERT_EQ(list_regular_files(dir.path(), names), 0);
    EXPECT_EQ(sorted(names),
              (std::vector<std::string>{".hidden.rip", "rip00001.rip", "with\\backslash"}));
}

TEST(ListRegularFiles, EmptyDirectoryAndBackslashName) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(mkdir(dir.file("in").c_str(), 0777), 0);
    std::vector<std::string> names = {"stale"};
    // Here the backslash is a separator: native turns it into '/', so the subdirectory "in" is
    // opened. A backslash inside a found entry's name, as in the test above, is returned
    // untouched.
    ASSERT_EQ(list_regular_files(dir.path() + "\\in", names), 0);
    EXPECT_TRUE(names.empty());
}

TEST(ListRegularFiles, Failures) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    write_file(dir.file("file"), "x");
    std::vector<std::string> names = {"kept"};
    EXPECT_EQ(list_regular_files(dir.file("missing"), names), ENOENT);
    EXPECT_EQ(list_regular_files(dir.file("file"), names), ENOTDIR);
    // Both calls fail in opendir, before the swap that hands over the result, so the caller's
    // vector keeps its content.
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

// The pairs pin down that case is ignored, '*' may stand for nothing, '?' needs exactly one
// character and the mask must cover the whole name. "*a*b" against "xaybzb" needs the second '*'
// to run past the first 'b' to the last one.
TEST(WildcardMatch, Table) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"rip*.rip", "RIP00012.RIP", true},
        {"rip*.rip", "rip00012.rip", true},
        {"rip*.rip", "rip.rip", true},
        {"rip*.rip", "rip00012.ri", false},
        {"rip*.rip", "xrip1.rip", false},
        {"rip*.rip", "rip1.rip.bak", false},
        {"rif*.ri?", "rif00001.riz", true},
        {"rif*.ri?", "RIF00001.RIF", true},
        {"rif*.ri?", "rif00001.ri", false},
        {"rif*.ri?", "rif00001.rizz", false},
        {"*.msg", "1.msg", true},
        {"*.msg", ".msg", true},
        {"*.msg", "1.MSG", true},
        {"*.msg", "1.msg.old", false},
        {"*.msg", "a.msg.msg", true},
        {"*.riz", "riz00001.riz", true},
        {"*", "", true},
        {"*", "anything.at.all", true},
        {"", "", true},
        {"", "a", false},
        {"a?c", "ac", false},
        {"a?c", "abc", true},
        {"a?c", "abbc", false},
        {"?", "", false},
        {"**a**", "bab", true},
        {"*a*b", "xaybzb", true},
        {"*a*b", "xaybzc", false},
        {"*.ap", "Link.AP", true},
        {"*.ad", "x.adx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.mask, c.name), c.match)
            << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
}

}  // namespace
}  // namespace port
