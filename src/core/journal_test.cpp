// The journal of promised work: lines carried from one run to the next until
// done, tabs inside paths, refused control characters.
#include "core/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/files.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::read_file;
using port::testing::ScratchDir;

// Each test works on a journal path in its own scratch directory; the fixture does not create the
// file, so a first open() finds nothing.
class JournalTest : public ::testing::Test {
protected:
    ScratchDir scratch;
    string name() const { return scratch.file("Work.Pnd").c_str(); }
};

// Plays two runs over one file: the first leaves one of two lines open, the second reads it back
// and finishes it.
TEST_F(JournalTest, OpenLinesAreCarriedToTheNextRunUntilDone) {
    journal first;
    first.open(name());
    EXPECT_TRUE(first.carried().empty());
    int a = first.record({"2:5020/1", "/home/a b/rif00001.rif"});
    int b = first.record({"2:5020/2", "/home/x"});
    // Durable at once: a kill now leaves both lines.
    EXPECT_EQ(read_file(name().c_str()), "2:5020/1\t/home/a b/rif00001.rif\n2:5020/2\t/home/x\n");
    first.done(a);
    // Only the first line was marked done, so the second is still open and its number is reused
    // instead of a new line being written.
    EXPECT_EQ(first.record_once({"2:5020/2", "/home/x"}), b);
    first.settle();
    EXPECT_EQ(read_file(name().c_str()), "2:5020/2\t/home/x\n");

    journal second;
    second.open(name());
    ASSERT_EQ(second.carried().size(), 1u);
    EXPECT_EQ(second.carried()[0], (journal::fields{"2:5020/2", "/home/x"}));
    // This line was number 1 in the first run. It is now the only one in the file, so it is number
    // 0.
    EXPECT_EQ(second.find_open({"2:5020/2", "/home/x"}), 0);
    second.done(0);
    // With no line open, settle() removes the file instead of leaving an empty one.
    second.settle();
    EXPECT_FALSE(port::exists(name().c_str()));
}

TEST_F(JournalTest, SeveralLinesAreRecordedAtOnceAndOpenOnesAreReused) {
    journal j;
    j.open(name());
    const int x = j.record({"2:5020/1", "/out/riz00001.riz"});
    // Of the three lines, the second is already open and the third repeats the first, so the file
    // gains a single line.
    const std::vector<int> numbers = j.record_all_once({{"2:5020/2", "/out/riz00002.riz"},
                                                        {"2:5020/1", "/out/riz00001.riz"},
                                                        {"2:5020/2", "/out/riz00002.riz"}});
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[1], x);
    EXPECT_EQ(numbers[0], numbers[2]);
    EXPECT_NE(numbers[0], x);
    EXPECT_EQ(read_file(name().c_str()),
              "2:5020/1\t/out/riz00001.riz\n2:5020/2\t/out/riz00002.riz\n");
    EXPECT_THROW(j.record_all_once({{"2:5020/3", "/out/a\nb"}}), Ex_Fail);
    journal closed;
    EXPECT_EQ(closed.record_all_once({{"x"}, {"y"}}), (std::vector<int>{-1, -1}));
}

TEST_F(JournalTest, ClosedJournalRecordsNothingAndBadFieldsAreRefused) {
    journal closed;
    EXPECT_EQ(closed.record({"x"}), -1);
    closed.done(-1);
    // Returns at once, as a closed journal has no file name to write to or remove.
    closed.settle();
    journal j;
    j.open(name());
    EXPECT_THROW(j.record({"2:5020/1", "/home/a\nb"}), Ex_Fail);
    // A tab is refused like a line end, since it would come back as an extra field. Both are
    // refused before the file is opened, which is why it does not exist below.
    EXPECT_THROW(j.record({"2:5020/1", "/home/a\tb"}), Ex_Fail);
    EXPECT_FALSE(port::exists(name().c_str()));
}

}  // namespace
