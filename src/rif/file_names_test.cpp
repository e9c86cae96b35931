// Names of files carried in RIFs: the last component, which names are
// usable, and the free name a taken one gives way to.
#include "rif/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_dir.h"

namespace {

using port::testing::ScratchDir;
using port::testing::write_file;

// The verdict is asked of the last component, not of the whole name, so "../x" counts as usable:
// only "x" is left of it.
TEST(FileNamesTest, LastComponentAndUsableNames) {
    const struct {
        const char* name;
        const char* last;
        bool usable;
    } cases[] = {
        {"a.txt", "a.txt", true},
        {"c:\\dir\\a.txt", "a.txt", true},
        {"../x", "x", true},
        {"d:c.txt", "c.txt", true},
        {"dir/", "", false},
        {"a/..", "..", false},
        {".", ".", false},
        {"tab\there", "tab\there", false},
        {"del\x7f", "del\x7f", false},
        {".profile", ".profile", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(last_component(c.name).c_str()), c.last) << c.name;
        EXPECT_EQ(usable_file_name(last_component(c.name)), c.usable) << c.name;
    }
    // Both sides of the limit: 255 characters still fit one directory entry, 256 do not.
    EXPECT_TRUE(usable_file_name(std::string(255, 'n').c_str()));
    EXPECT_FALSE(usable_file_name(std::string(256, 'n').c_str()));
}

TEST(FileNamesTest, ATakenNameGivesWayToTheStemACounterAndTheExtension) {
    ScratchDir dir;
    const std::string d = dir.path();
    // 251 + 4 characters make exactly 255, the longest usable name, so adding a counter forces the
    // stem to shrink.
    const std::string long_name = std::string(251, 'n') + ".txt";
    // With "a.txt" and "a.1.txt" both taken, the search has to go on to counter 2.
    for (const char* taken : {"a.txt", "a.1.txt", "README", ".profile", "x.tar.gz"})
        write_file(dir.file(taken), "old");
    // ".1" takes 2 characters and ".txt" 4, which leaves 255 - 2 - 4 = 249 for the stem.
    write_file(dir.file(long_name), "old");
    const struct {
        std::string name;
        std::string free;
    } cases[] = {
        {"new.txt", "new.txt"},     {"a.txt", "a.2.txt"},
        {"README", "README.1"},     {".profile", ".profile.1"},
        {"x.tar.gz", "x.tar.1.gz"}, {long_name, std::string(249, 'n') + ".1.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(free_name(d.c_str(), c.name.c_str()).c_str()), d + "/" + c.free)
            << c.name;
}

}  // namespace
