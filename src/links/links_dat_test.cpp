// "links.dat": round trip, bad lines and the links1.dat fallback.
#include <gtest/gtest.h>

#include "links/links.h"
#include "port/files.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::stderr_of;

// Runs the link base through files: a test writes "links.cfg" and often "links.dat", loads both,
// and checks the records, the printed errors or the file written back. load_user has to come
// before load_base, because a "links.dat" line only fills in a link that is already in records;
// ensure_loaded keeps that order. Saving is an explicit save_base call, and a second link set then
// reads the result, so nothing is carried over in memory.
const char* const two_links = "2:5020/1 2:5020/100\n2:5020/1 2:5030/7 IN -1:*/*\n";
// This is the exact form save_base writes: both addresses in full, ten delays, the time of the
// last PING, the two texts behind colons and the closing "!". Tests compare it byte for byte.
const char* const line_100 =
    "2:5020/1.0@fidonet 2:5020/100.0@fidonet 0 0 0 0 0 0 0 12 40 33 1700000000 :RIF :PING !\n";
// Empty texts still leave their colons, which keeps the number of words in a line the same.
const char* const line_7 = "2:5020/1.0@fidonet 2:5030/7.0@fidonet 0 0 0 0 0 0 0 0 0 5 0 : : !\n";

class LinksDatTest : public home_testing::HomeTest {};

TEST_F(LinksDatTest, SaveWritesEveryLinkAndLoadReadsItBack) {
    write("links.cfg", two_links);
    {
        links set;
        set.load_user();
        set.records[0].ping_delays = {0, 0, 0, 0, 0, 0, 0, 12, 40, 33};
        set.records[0].last_ping = 1700000000;
        set.records[0].capabilities = "RIF";
        set.records[0].link_flags = "PING";
        set.records[1].ping_delays[9] = 5;
        set.save_base();
    }
    EXPECT_EQ(read("links.dat"), std::string(line_100) + line_7);
    // The new base is written as links1.dat and then renamed, so a finished save leaves no
    // links1.dat behind.
    EXPECT_FALSE(port::exists(file("links1.dat")));

    links again;
    again.load_user();
    again.load_base();
    EXPECT_EQ(again.records[0].ping_delays[8], 40);
    EXPECT_EQ(again.records[0].last_ping, 1700000000);
    EXPECT_EQ(string(again.records[0].capabilities), string("RIF"));
    EXPECT_EQ(string(again.records[0].link_flags), string("PING"));
    EXPECT_EQ(again.records[1].ping_delays[9], 5);
    // A lone ":" reads back as an empty text, since the colon is stripped from the word.
    EXPECT_TRUE(again.records[1].capabilities.empty());
}

TEST_F(LinksDatTest, ATextWithBlanksIsStoredAsOneWord) {
    write("links.cfg", two_links);
    links set;
    set.load_user();
    // Each of the two blanks becomes its own comma. Written as they are, they would split the
    // text: XYZ would be taken for the flags, and the rest of the line would no longer be just
    // "!".
    set.records[0].capabilities = "RIF  XYZ";
    set.save_base();
    links again;
    again.load_user();
    std::string err = stderr_of([&] { again.load_base(); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(string(again.records[0].capabilities), string("RIF,,XYZ"));
}

TEST_F(LinksDatTest, BadLinesAreReportedAndSkipped) {
    write("links.cfg", two_links);
    // The first link line lacks a text, so "!" is read where the flags belong and no separator
    // follows it. The second has a word after "!". The third is well formed but names no
    // configured link, so it is passed over without a message. In the fourth, "x" counts as the
    // number 0.
    write("links.dat",
          "; learned data\n"
          "2:5020/1 2:5020/100 1 2 3 4 5 6 7 8 9 10 11 :RIF !\n"
          "2:5020/1 2:5020/100 1 2 3 4 5 6 7 8 9 10 11 :RIF :PING ! extra\n"
          "2:5020/1 2:9999/9 1 2 3 4 5 6 7 8 9 10 11 :RIF :PING !\n"
          "2:5020/1 2:5030/7 x 0 0 0 0 0 0 0 0 44 77 :A :B !\n");
    links set;
    set.load_user();
    // A bad line here is printed and the loading goes on, unlike one in "links.cfg", which ends
    // it.
    std::string err = stderr_of([&] { set.load_base(); });
    const std::string at = " at " + file("links.dat") + ":";
    EXPECT_EQ(err,
              "Error: links::add_base: Incorrect line in links.dat "
              "(2:5020/1 2:5020/100 1 2 3 4 5 6 7 8 9 10 11 :RIF !" +
                  at +
                  "2)\n"
                  "Error: links::add_base: Incorrect line in links.dat "
                  "(2:5020/1 2:5020/100 1 2 3 4 5 6 7 8 9 10 11 :RIF :PING ! extra" +
                  at + "3)\n");
    // add_base stores its values only after the whole line has been read, so the delays 1 to 10 of
    // the refused lines never reach the record.
    EXPECT_EQ(set.records[0].ping_delays[0], 0);
    EXPECT_EQ(set.records[1].ping_delays[0], 0);
    EXPECT_EQ(set.records[1].ping_delays[9], 44);
    EXPECT_EQ(set.records[1].last_ping, 77);
    EXPECT_EQ(string(set.records[1].link_flags), string("B"));
}

// A number that does not fit its field is never wrapped: the line is
// reported and skipped, and the link keeps what it had.
TEST_F(LinksDatTest, NumbersOutOfRangeMakeTheLineIncorrect) {
    write("links.cfg", two_links);
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits; -2147483649 is one below the
    // smallest int. The other three concern the time of the last PING: far too large for the
    // field, negative, and more than a day ahead of the clock.
    const char* bad[] = {
        "2:5020/1 2:5020/100 4294967297 0 0 0 0 0 0 0 0 0 0 : : !",
        "2:5020/1 2:5020/100 0 0 0 0 0 0 0 0 0 -2147483649 0 : : !",
        "2:5020/1 2:5020/100 0 0 0 0 0 0 0 0 0 0 99999999999999999999 : : !",
        "2:5020/1 2:5020/100 0 0 0 0 0 0 0 0 0 0 -1 : : !",
        "2:5020/1 2:5020/100 0 0 0 0 0 0 0 0 0 0 33000000000 : : !",
    };
    std::string content, expected;
    int number = 0;
    for (const char* line : bad) {
        content += std::string(line) + "\n";
        expected += "Error: links::add_base: Incorrect line in links.dat (" + std::string(line) +
                    " at " + file("links.dat") + ":" + std::to_string(++number) + ")\n";
    }
    // The two extreme int values themselves are allowed, and the good line after five bad ones is
    // still read.
    content += "2:5020/1 2:5030/7 2147483647 -2147483648 0 0 0 0 0 0 0 0 1700000000 : : !\n";
    write("links.dat", content);
    links set;
    set.load_user();
    EXPECT_EQ(stderr_of([&] { set.load_base(); }), expected);
    EXPECT_EQ(set.records[0].ping_delays[0], 0);
    EXPECT_EQ(set.records[0].last_ping, 0);
    EXPECT_EQ(set.records[1].ping_delays[0], 2147483647);
    EXPECT_EQ(set.records[1].ping_delays[1], -2147483648LL);
    EXPECT_EQ(set.records[1].last_ping, 1700000000);
}

TEST_F(LinksDatTest, DuplicateLinksShareTheFirstRecord) {
    write("links.cfg", "2:5020/1 2:5020/100\n2:5020/1 2:5020/100\n");
    // Both lines name the same pair and both go to the first matching record, so the later delay 2
    // replaces 1, and the second record stays at zero.
    write("links.dat",
          "2:5020/1 2:5020/100 0 0 0 0 0 0 0 0 0 1 0 : : !\n"
          "2:5020/1 2:5020/100 0 0 0 0 0 0 0 0 0 2 0 : : !\n");
    links set;
    set.load_user();
    set.load_base();
    EXPECT_EQ(set.records[0].ping_delays[9], 2);
    EXPECT_EQ(set.records[1].ping_delays[9], 0);
}

TEST_F(LinksDatTest, Links1DatIsReadWhenLinksDatIsMissing) {
    write("links.cfg", two_links);
    // save_base removes links.dat before it renames links1.dat, so a run that stops between the
    // two steps leaves just this file. load_base then reads it instead.
    write("links1.dat", line_100);
    links set;
    set.load_user();
    set.load_base();
    EXPECT_EQ(set.records[0].ping_delays[9], 33);
}

// A first run has no links.dat: it is said, not an error, and the end of the
// run writes it afresh.
TEST_F(LinksDatTest, MissingBaseIsMadeAfresh) {
    write("links.cfg", two_links);
    links set;
    testing::internal::CaptureStderr();
    // Neither links.dat nor links1.dat exists here, so load_base prints its notice and returns;
    // the set still counts as loaded.
    set.ensure_loaded();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** No " + dir() + "/links.dat yet: it is made at the end of the run\n");
    EXPECT_TRUE(set.loaded);
    set.save_base();
    // Links without any PING are written as well, with ten zero delays, a zero time and empty
    // texts.
    EXPECT_EQ(read("links.dat"),
              "2:5020/1.0@fidonet 2:5020/100.0@fidonet 0 0 0 0 0 0 0 0 0 0 0 : : !\n"
              "2:5020/1.0@fidonet 2:5030/7.0@fidonet 0 0 0 0 0 0 0 0 0 0 0 : : !\n");
}

TEST_F(LinksDatTest, LinksMissingFromTheConfigurationAreDroppedAtTheRewrite) {
    write("links.cfg", "2:5020/1 2:5030/7\n");
    write("links.dat", std::string(line_100) + line_7);
    links set;
    set.ensure_loaded();
    // The line for 2:5020/100 matched no record when it was loaded, and save_base writes records
    // only, so it disappears from the file.
    set.save_base();
    EXPECT_EQ(read("links.dat"), line_7);
}

TEST_F(LinksDatTest, ASetGoingAwayWritesNothing) {
    write("links.cfg", "2:5020/1 2:5030/7\n");
    write("links.dat", std::string(line_100) + line_7);
    {
        // The destructor does not save. If it did, the line for the link missing from "links.cfg"
        // would be gone afterwards.
        links set;
        set.ensure_loaded();
    }
    EXPECT_EQ(read("links.dat"), std::string(line_100) + line_7);
}

// A link is new when links.dat had lines but none for it; a second
// links.cfg line for a known pair shares its record and is no new link.
TEST_F(LinksDatTest, NewLinksAreThoseTheLinkBaseDidNotKnow) {
    // The records are 0: 2:5020/100, 1: 2:5030/7, 2: a repeat of 0, and 3: 2:5040/9. The base
    // knows only the first.
    write("links.cfg", std::string(two_links) + "2:5020/1 2:5020/100\n2:5020/1 2:5040/9\n");
    write("links.dat", line_100);
    links set;
    set.load_user();
    set.load_base();
    // Record 2 was never marked as known itself, but it is skipped because an earlier record has
    // the same pair. That leaves 1 and 3.
    std::vector<const vask::link*> fresh = set.new_links();
    ASSERT_EQ(fresh.size(), 2u);
    // new_links answers pointers into records, so they hold only as long as that vector is not
    // changed.
    EXPECT_EQ(fresh[0], &set.records[1]);
    EXPECT_EQ(fresh[1], &set.records[3]);

    // A file with nothing but a comment counts as a base that has learned nothing, so no link is
    // reported as new.
    write("links.dat", "; nothing learned yet\n");
    links first;
    first.load_user();
    first.load_base();
    EXPECT_TRUE(first.new_links().empty());
}

}  // namespace
