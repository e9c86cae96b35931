// The ping schedule ("Ping.Tim", PINGPERIOD) and the PING sent to links.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "links/links.h"
#include "links/ping.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::stderr_of;

// Runs the schedule against a real stamp file in the fixture's home directory, dated relative to
// the current time by stamp(), and checks both the answer and what reaches standard error. The
// sender is tested apart from it, through a links subclass that stores each RIP instead of writing
// it out.
class PingTest : public home_testing::HomeTest {
protected:
    void stamp(long seconds_ago) {
        write("Ping.Tim", std::to_string(static_cast<long>(std::time(nullptr)) - seconds_ago));
    }
};

TEST_F(PingTest, MissingStampMakesACycleDue) {
    bool due = false;
    std::string err = stderr_of([&] { due = ping_due(); });
    EXPECT_TRUE(due);
    EXPECT_EQ(err, "Warning: No ping time stamp found. Running for the first time?\n");
}

TEST_F(PingTest, ACycleIsDueOnlyAfterThePeriod) {
    cfg.PINGPERIOD = 604800;
    // Ten seconds short of the period, so a slow run does not reach it before the check.
    stamp(604800 - 10);
    EXPECT_FALSE(ping_due());
    stamp(604801);
    bool due = false;
    EXPECT_EQ(stderr_of([&] { due = ping_due(); }), "*** Initiating regular pinging\n");
    EXPECT_TRUE(due);
}

// A number that is no time already passed counts as no number at all.
TEST_F(PingTest, UnreadableOrMinusOneStampIsNeverDue) {
    // Taken at face value, -2 plus the period would lie long past and make a cycle due. The empty
    // output shows that neither the missing-stamp warning nor the pinging line is written.
    for (const char* text :
         {"-1", "soon", "", "99999999999999999999", "-9223372036854775808", "-2"}) {
        write("Ping.Tim", text);
        EXPECT_EQ(stderr_of([&] { EXPECT_FALSE(ping_due()) << text; }), "");
    }
}

TEST_F(PingTest, MarkPingWritesTheTimeGivenWithoutLineEnd) {
    // The old content is longer than the new stamp, so digits left over from it would show in the
    // comparison.
    write("Ping.Tim", "12345678901234567890\n");
    // Five seconds back, so the stamp must come from the argument and not from the clock at
    // writing.
    const std::time_t started = std::time(nullptr) - 5;
    mark_ping(started);
    EXPECT_EQ(read("Ping.Tim"), std::to_string(started));
    EXPECT_FALSE(ping_due());
}

TEST_F(PingTest, MarkPingFailsWhenTheStampCannotBeCreated) {
    cfg.DIR = (dir() + "/missing").c_str();
    try {
        mark_ping(std::time(nullptr));
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(string(e.where), string("mark_ping"));
        EXPECT_EQ(string(e.what), string("Can't create file"));
    }
}

class collecting_links : public links {
public:
    void send_rip_to_link(const rip& r, const vask::link& l, bool check) override {
        sent.push_back(r);
        // Latches: one checked send among several is enough to fail the test.
        checked = checked || check;
    }
    std::vector<rip> sent;
    bool checked = false;
};

TEST_F(PingTest, PingOffersAFreshPingToEveryLinkUnchecked) {
    write("links.cfg", "2:5020/1 2:5020/100 OUT -2:*\n2:5020/2 2:5030/7\n");
    write("links.dat", "");
    collecting_links set;
    std::time_t before = std::time(nullptr);
    EXPECT_EQ(stderr_of([&] { set.ping(); }), "*!* Pinging...\n");
    ASSERT_EQ(set.sent.size(), 2u);
    EXPECT_FALSE(set.checked);
    const rip& r = set.sent[0];
    EXPECT_EQ(r.type, RIP_PING);
    EXPECT_EQ(r.from, main_address);
    EXPECT_EQ(r.creator, main_address);
    EXPECT_EQ(r.hops, 0);
    // mktime() may rewrite the fields it is given, so it gets a copy of the const RIP's time.
    std::tm created = r.created;
    EXPECT_GE(std::mktime(&created), before);
}

}  // namespace
