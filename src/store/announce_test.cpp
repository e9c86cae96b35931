/*
 * Checks when an announcement is due and which RIP files it leaves behind. The tests work in a
 * scratch home directory: they write a stamp or "*.ad" files, call the announcement functions,
 * then load the stored RIPs back and compare them field by field. Messages are compared as exact
 * text captured from stderr. Creation times are checked against clock readings taken before and
 * after the call, since the RIPs carry the real time.
 */
#include "store/announce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/config.h"
#include "port/clock.h"
#include "port/dir.h"
#include "port/files.h"
#include "store/rip.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::read_file;
using home_testing::write_file;

const long day = 86400;
const long hour = 3600;

// The node 2:5020/1 with its net host address 2:5020/0.
class AnnounceTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        cfg.ANNOUNCEPERIOD = 604800;
        // Off by default, so the "*.ad" files a test writes can make an announcement due without
        // adding RIPs of their own; one test switches it on.
        cfg.ANNOUNCEFROMADFILES = false;
        own_addresses = {main_address, addr("2:5020/0@fidonet")};
    }

    // Loads every file of the home directory whose name begins with "rip", skipping the stamp and
    // the "*.ad" files. The names are sorted because a directory listing has no dependable order.
    std::vector<rip> stored_rips() {
        std::vector<std::string> names;
        EXPECT_EQ(port::list_regular_files(home.path(), names), 0);
        std::sort(names.begin(), names.end());
        std::vector<rip> rips;
        for (const std::string& name : names) {
            if (name.rfind("rip", 0) != 0) continue;
            rips.emplace_back();
            rips.back().load(home.file(name).c_str());
        }
        return rips;
    }
    void write_stamp(long long value) { write_file("Announce.Tim", std::to_string(value)); }
};

// Turns the broken-down local creation time back into seconds. It works on a copy because mktime
// may rewrite its argument, and tm_isdst of -1 lets the library find out whether summer time
// applied.
std::time_t created_time(const rip& r) {
    std::tm t = r.created;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

bool has_rip_for(const std::vector<rip>& rips, const char* text) {
    addr a(text);
    for (const rip& r : rips)
        if (r.ad == a) return true;
    return false;
}

TEST_F(AnnounceTest, FirstRunAnnouncesEveryOwnAddressAndAnswersItsTimeForTheStamp) {
    testing::internal::CaptureStderr();
    // Must come before announce and find no stamp: the first line of the expected output is the
    // warning it prints.
    EXPECT_TRUE(announce_due());
    std::time_t before = std::time(nullptr);
    const std::time_t when = announce();
    std::time_t after = std::time(nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "Warning: No annonce time stamp found. Running for the first time?\n"
              "*** Announcing our address: 2:5020/1.0@fidonet\n"
              "*** Announcing our address: 2:5020/0.0@fidonet\n"
              "*!* Shouldn't you announce default for net 2:5020/0.0@fidonet?\n");

    std::vector<rip> rips = stored_rips();
    ASSERT_EQ(rips.size(), 2u);
    for (const rip& r : rips) {
        EXPECT_EQ(r.type, RIP_AD);
        EXPECT_EQ(r.from, main_address);
        EXPECT_EQ(r.to, main_address);
        EXPECT_EQ(r.creator, r.ad);
        // A fresh announcement has not passed through any node yet, this one included, so hops,
        // seen-by list and path are all still empty.
        EXPECT_EQ(r.hops, 0);
        EXPECT_TRUE(r.seenby.empty());
        EXPECT_TRUE(r.path.empty());
        EXPECT_GE(created_time(r), before);
        EXPECT_LE(created_time(r), after);
    }
    EXPECT_TRUE(has_rip_for(rips, "2:5020/1@fidonet"));
    EXPECT_TRUE(has_rip_for(rips, "2:5020/0@fidonet"));

    EXPECT_GE(when, before);
    EXPECT_LE(when, after);
    // The stamp waits until the RIPs have left.
    EXPECT_FALSE(port::exists(home.file("Announce.Tim")));
    // Only this call writes the stamp; after it the age is far below the period and no "*.ad" file
    // exists, so nothing is due.
    mark_announce(when);
    EXPECT_EQ(read_file(home.file("Announce.Tim")), std::to_string(when));  // no line end
    EXPECT_FALSE(announce_due());
}

TEST_F(AnnounceTest, ThePeriodMustBeExceeded) {
    const std::time_t now = 1700000000;
    // A fixed clock makes the boundary exact to the second: an age of 604800 is not due, 604801
    // is.
    port::set_fake_time(now);
    write_stamp(now - 604800);
    EXPECT_FALSE(announce_due());
    write_stamp(now - 604801);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(announce_due());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** Initiating regular announce\n");
}

TEST_F(AnnounceTest, AChangedAdFileMakesItDueButOnlyOwnAddressesAreAnnounced) {
    std::time_t now = std::time(nullptr);
    write_file("extra.ad", "2:5021/*\n");
    // A stamp ahead of the file's modification time hides the file, one 100 seconds back reveals
    // it. Both are well within the period, so the file alone decides.
    write_stamp(now + 100);
    EXPECT_FALSE(announce_due());
    write_stamp(now - 100);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(announce_due());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** File extra.ad changed, initiating announce\n");
    testing::internal::CaptureStderr();
    announce();
    testing::internal::GetCapturedStderr();
    std::vector<rip> rips = stored_rips();
    EXPECT_EQ(rips.size(), 2u);
    // The changed file triggers the announcement, but its lines are left out while
    // ANNOUNCEFROMADFILES is off.
    EXPECT_FALSE(has_rip_for(rips, "2:5021/*"));
}

// A stamp out of the range of times already passed counts as no number.
TEST_F(AnnounceTest, AStampThatIsNoNumberLeavesOnlyAdFilesToDecide) {
    for (const char* text : {"never", "99999999999999999999", "-9223372036854775808"}) {
        // Removes the file left by the round before, which would make the announcement due at
        // once. In the first round there is nothing to remove.
        port::remove_file(home.file("old.ad").c_str());
        write_file("Announce.Tim", text);
        EXPECT_FALSE(announce_due()) << text;
        write_file("old.ad", "2:5021/*\n");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(announce_due()) << text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "*** File old.ad changed, initiating announce\n")
            << text;
    }
}

// One line for announce_line and what must come of it. errors is the exact text expected on stderr
// after the "Announcing" message; an empty one means no complaint.
struct modifier_case {
    const char* line;
    long age;  // seconds the RIP is made older
    int hops;
    const char* errors;
};

TEST_F(AnnounceTest, ModifiersAgeTheRipAddHopsAndSeenBy) {
    const modifier_case cases[] = {
        {"2:5020/* !2d &1 -2:5020/1", 2 * day, 1, ""},
        {"2:5020/* !5", 5 * hour, 0, ""},
        {"2:5020/* !1D !3h &2 &3", day + 3 * hour, 5, ""},
        {"2:5020/* !-3", 0, 0, "Error: Negative time, funny: !-3\n"},
        {"2:5020/* &-2", 0, 0, "Error: Negative hops, funny: &-2\n"},
        {"2:5020/* x1 !", 0, 0, "Error: Unknown modifier x1\nError: Unknown modifier !\n"},
        {"2:5020/* &65535", 0, 65535, ""},
        {"2:5020/* &-99999999999999999999", 0, 0,
         "Error: Negative hops, funny: &-99999999999999999999\n"},
    };
    // A modifier that is reported is just left out, so every line here still yields a RIP, the one
    // with "x1 !" too. The number below the range of long long still counts as negative and gets
    // the same message as "&-2".
    for (const modifier_case& c : cases) {
        // A new directory for each case, so that exactly one file is found in it.
        port::testing::ScratchDir rip_dir;
        cfg.DIR = rip_dir.path().c_str();
        testing::internal::CaptureStderr();
        std::time_t before = std::time(nullptr);
        announce_line(c.line);
        std::time_t after = std::time(nullptr);
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, std::string("*** Announcing ") + c.line + "\n" + c.errors) << c.line;

        std::vector<std::string> names;
        ASSERT_EQ(port::list_regular_files(rip_dir.path(), names), 0);
        ASSERT_EQ(names.size(), 1u) << c.line;
        rip r;
        r.load(rip_dir.file(names[0]).c_str());
        EXPECT_EQ(r.type, RIP_AD);
        EXPECT_EQ(r.ad, addr("2:5020/*@fidonet")) << c.line;
        EXPECT_EQ(r.creator, r.ad) << c.line;
        EXPECT_EQ(r.from, main_address);
        EXPECT_EQ(r.hops, c.hops) << c.line;
        // The call read the clock somewhere between before and after; shifting both bounds by the
        // age gives the span in which the creation time must lie.
        EXPECT_GE(created_time(r), before - c.age) << c.line;
        EXPECT_LE(created_time(r), after - c.age) << c.line;
    }
}

// A hop number beyond 65535, or an age before 1970, refuses the whole line:
// no RIP is made from it.
TEST_F(AnnounceTest, ModifiersOutOfRangeRefuseTheLine) {
    // Covers a value just beyond the limit, 65536, as well as numbers too large for long long,
    // which must be refused as out of range and not wrap into something acceptable.
    const char* refused[][2] = {
        {"2:5020/* &99999999999999999999", "Hops out of range"},
        {"2:5020/* &65536", "Hops out of range"},
        {"2:5020/* !99999999999d", "Time out of range"},
        {"2:5020/* !9999999999999999999999h", "Time out of range"},
    };
    for (const auto& c : refused) {
        testing::internal::CaptureStderr();
        try {
            announce_line(c[0]);
            // Records the failure without leaving the test, so the remaining lines are still
            // tried.
            ADD_FAILURE() << c[0];
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.where.c_str(), "announce_line") << c[0];
            EXPECT_STREQ(e.what.c_str(), c[1]) << c[0];
        }
        testing::internal::GetCapturedStderr();
    }
    // Checked after all the lines: none of them may have left a file, even though each address was
    // good.
    EXPECT_TRUE(stored_rips().empty());
}

TEST_F(AnnounceTest, SeenByModifierIsWrittenToTheRip) {
    testing::internal::CaptureStderr();
    announce_line("2:5020/* -2:5020/1 -2:5020/7");
    testing::internal::GetCapturedStderr();
    std::vector<rip> rips = stored_rips();
    ASSERT_EQ(rips.size(), 1u);
    // Each '-' word adds one address, in the order of the line.
    ASSERT_EQ(rips[0].seenby.size(), 2u);
    EXPECT_EQ(rips[0].seenby[0], addr("2:5020/1@fidonet"));
    EXPECT_EQ(rips[0].seenby[1], addr("2:5020/7@fidonet"));
}

TEST_F(AnnounceTest, AdFilesAreAnnouncedLineByLineWhenSwitchedOn) {
    cfg.ANNOUNCEFROMADFILES = true;
    own_addresses = {main_address};
    // The five lines are a comment, an empty line, an entry with blanks and a carriage return to
    // trim, a bad address and a good one. The error names net.ad:4, so skipped lines count in the
    // numbering, and the entry after the bad one is still announced.
    write_file("net.ad",
               ";2:5020/1\n"
               "\n"
               "   2:5021/* &2  \r\n"
               "bogus\n"
               "2:5022/*\n");
    testing::internal::CaptureStderr();
    announce();
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "*** Announcing our address: 2:5020/1.0@fidonet\n"
              "*!* Announcing from net.ad\n"
              "*** Announcing 2:5021/* &2\n"
              "*** Announcing bogus\n"
              "Error: Can't announce for bogus\n"
              "Error: aatoi: Invalid argument (Non-digit in number bogus at net.ad:4)\n"
              "*** Announcing 2:5022/*\n");
    std::vector<rip> rips = stored_rips();
    // One RIP for the single own address and two for the good lines of the file.
    EXPECT_EQ(rips.size(), 3u);
    EXPECT_TRUE(has_rip_for(rips, "2:5021/*"));
    EXPECT_TRUE(has_rip_for(rips, "2:5022/*"));
}

TEST_F(AnnounceTest, FileFailuresNameTheFile) {
    try {
        announce_file("missing.ad");
        // FAIL returns from the test rather than throwing, so the handler below cannot swallow it.
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_STREQ(e.where.c_str(), "announce_file");
        EXPECT_STREQ(e.what.c_str(), "Can't open file missing.ad, announce skipped");
    }
    try {
        file_is_newer("missing.ad", 0);
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_STREQ(e.where.c_str(), "file_is_newer");
        EXPECT_STREQ(e.what.c_str(), "Can't stat file missing.ad");
    }
    // Points the home directory at a place that does not exist, so the stamp file cannot be
    // created.
    cfg.DIR = (home.path() + "/nowhere").c_str();
    try {
        mark_announce(std::time(nullptr));
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_STREQ(e.where.c_str(), "mark_announce");
        EXPECT_STREQ(e.what.c_str(), "Can't create file");
    }
}

}  // namespace
