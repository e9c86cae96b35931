// The link set's questions about senders, PING recording and foreach.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "links/links.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::stderr_of;

// Puts questions to a link set about RIPs built by from_rip, records PINGs in it, and watches
// foreach through a subclass that notes each call. The fixture configures three links, the third
// repeating the address pair of the first, which shows where only the first match counts and where
// each record does. check_in and not_from_link need ensure_loaded beforehand, while got_ping and
// foreach are called on a fresh set and load it themselves.
rip from_rip(const char* from, unsigned char type = RIP_AD) {
    rip r;
    r.type = type;
    r.from = addr(string(from));
    r.ad = addr(string("2:5040/*"));
    return r;
}

// Records what foreach hands over; fails for one chosen link address.
class recording_links : public links {
public:
    void send_rip_to_link(const rip& r, const vask::link& l, bool check) override {
        // The throw comes before anything is noted, so a refused link leaves no entry in sent.
        if (l.address == failing) throw Ex_Fail("test", "refused", "");
        rip mine = r;
        mine.hops += 1;  // changes made for one link must not reach the next
        // The RIP and the link are stored as copies, so a test can look at them after foreach has
        // ended.
        sent.push_back({mine, l, check});
    }
    struct call {
        rip r;
        vask::link l;
        bool check;
    };
    std::vector<call> sent;
    addr failing;
};

class LinksSetTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        home_testing::HomeTest::SetUp();
        write("links.cfg",
              "2:5020/1 2:5020/100 IN -2:5040/*\n"
              "2:5020/2 2:5030/7\n"
              "2:5020/1 2:5020/100\n");
        // An empty file is enough to keep load_base from printing its first-run notice, which
        // would otherwise turn up in the stderr text that the PING and foreach tests compare.
        write("links.dat", "");
    }
};

TEST_F(LinksSetTest, QuestionsNeedTheLoadedSet) {
    links set;
    vask::link out;
    try {
        // An unloaded set throws instead of answering from its empty records, where every sender
        // would look unknown.
        set.check_in(from_rip("2:5030/7"), out);
        FAIL() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(string(e.where), string("links::check_in"));
        EXPECT_EQ(string(e.what), string("links base is not loaded"));
    }
    try {
        set.not_from_link(from_rip("2:5030/7"));
        FAIL() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(string(e.where), string("links::not_from_link"));
    }
}

TEST_F(LinksSetTest, CheckInUsesTheFirstLinkOfTheSenderAndItsInRules) {
    links set;
    set.ensure_loaded();
    vask::link out;
    EXPECT_FALSE(set.check_in(from_rip("2:5020/100"), out));  // -2:5040/* refuses
    // The link is copied out even though its rules refuse the RIP. The single rule shows that it
    // is the first record for this address, as the third has none.
    EXPECT_EQ(out.in_rules.rules.rules.size(), 1u);
    EXPECT_TRUE(set.check_in(from_rip("2:5030/7"), out));
    EXPECT_EQ(out.our_address, addr(string("2:5020/2")));

    vask::link untouched;
    std::string err =
        stderr_of([&] { EXPECT_FALSE(set.check_in(from_rip("2:5999/1"), untouched)); });
    EXPECT_EQ(err, "*!* Got a rip from unknown node: 2:5999/1.0@fidonet\n");
    // For an unknown sender the output link is not written at all.
    EXPECT_EQ(untouched.address, addr());

    // The answer is true for 2:5030/7, which is a configured link, and false for 2:5030/8, which
    // is not.
    EXPECT_TRUE(set.not_from_link(from_rip("2:5030/7")));
    EXPECT_FALSE(set.not_from_link(from_rip("2:5030/8")));
}

TEST_F(LinksSetTest, PingsAreAveragedOverTheSetDelays) {
    links set;
    rip ping = from_rip("2:5020/100", RIP_PING);
    // A PING is matched by both addresses, so its destination has to be the link's own address.
    ping.to = addr(string("2:5020/1"));
    ping.capas = "2:5020/100@fidonet RIF FOO";
    std::time_t now = std::time(nullptr);
    ping.set_created(now - 30);
    std::string first = stderr_of([&] { set.got_ping(ping); });
    ping.set_created(std::time(nullptr) - 50);
    std::string second = stderr_of([&] { set.got_ping(ping); });
    // The delays are measured against the clock: a second may pass while
    // the test runs (slowly, in a sanitizer build).
    const vask::link& l = set.records[0];
    // The newest delay goes into slot 9 and pushes the earlier ones down, so after the second PING
    // the first one's 30 seconds are in slot 8.
    int late = l.ping_delays[8] - 30;
    EXPECT_TRUE(late == 0 || late == 1) << l.ping_delays[8];
    EXPECT_EQ(first, "*** Average ping time is " + std::to_string(30 + late) + " seconds\n");
    EXPECT_GE(l.ping_delays[9], 50);
    EXPECT_LE(l.ping_delays[9], 51);
    // Slots still at zero do not count: delays of 30 and 50 average to 80 / 2 = 40, not to 80 / 10
    // = 8.
    EXPECT_EQ(second, "*** Average ping time is " +
                          std::to_string((l.ping_delays[8] + l.ping_delays[9]) / 2) + " seconds\n");
    EXPECT_EQ(string(l.link_flags), string("PING"));
    // The leading address in the PING's text is dropped and only the words after it are kept.
    EXPECT_EQ(string(l.capabilities), string("RIF FOO"));
    // The time kept is that of arrival; the creation time of either PING would lie before now.
    EXPECT_GE(l.last_ping, static_cast<long>(now));
    // The repeated link learns nothing, because the first matching record takes the PING.
    EXPECT_EQ(set.records[2].ping_delays[9], 0);
}

TEST_F(LinksSetTest, PingToAnotherOwnAddressIsFromAnUndefinedLink) {
    links set;
    rip ping = from_rip("2:5030/7", RIP_PING);
    ping.to = addr(string("2:5020/1"));  // the link is configured with 2:5020/2
    ping.set_created(std::time(nullptr));
    EXPECT_EQ(stderr_of([&] { set.got_ping(ping); }), "Error: Ping from undefined link\n");
    EXPECT_EQ(set.records[1].last_ping, 0);
}

TEST_F(LinksSetTest, ForeachOffersCopiesToEveryLinkAndSumsUpFailures) {
    recording_links set;
    set.failing = addr(string("2:5030/7"));
    rip r = from_rip("2:5020/100");
    ::testing::internal::CaptureStderr();
    try {
        set.foreach(r, true);
        ADD_FAILURE() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(string(e.where), string("links::foreach"));
        EXPECT_EQ(string(e.what), string("Some link failed"));
    }
    // The failure is printed with its own text, and the exception that foreach throws at the end
    // carries just the summary.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: test: refused ()\n");
    // Three links less the refused one: the link after the failure still got its offer.
    ASSERT_EQ(set.sent.size(), 2u);
    EXPECT_EQ(set.sent[0].l.our_address, addr(string("2:5020/1")));
    EXPECT_EQ(set.sent[1].l.address, addr(string("2:5020/100")));
    // The hop count would be 2 if the change made for the first link had carried over.
    EXPECT_EQ(set.sent[1].r.hops, 1);
    EXPECT_TRUE(set.sent[0].check);
    EXPECT_EQ(r.hops, 0);

    // A default address equals none of the configured ones, so nobody refuses now and the repeated
    // link gets its own offer too, which makes three.
    set.failing = addr();
    set.sent.clear();
    EXPECT_NO_THROW(set.foreach(r, false));
    EXPECT_EQ(set.sent.size(), 3u);
    EXPECT_FALSE(set.sent[2].check);
}

}  // namespace
