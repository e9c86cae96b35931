// RIP intake on its own: a scratch home directory, a link set that records
// what would be sent, a route base and approval lists of the test's making.
#include "routing/rip_intake.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "core/run_state.h"
#include "port/files.h"
#include "store/routes_changed.h"
#include "testing/home_fixture.h"

namespace {

using home_testing::write_file;

addr link_a() { return addr(string("2:5020/2")); }
addr link_b() { return addr(string("2:5020/3")); }

// The link set of the node 2:5020/1 with links 2:5020/2 and 2:5020/3; what
// would be sent to a link is recorded instead.
class recording_links : public links {
public:
    // The check argument is not looked at, so a call is recorded whatever its value. A RIP
    // broadcast through links::foreach arrives here for both links, the one it came from included.
    // The record holds its own copy of the RIP, so later changes to r do not show in it.
    void send_rip_to_link(const rip& r, const vask::link& l, bool check) override {
        sent.push_back({r, l.address});
    }
    struct call {
        rip r;
        addr to;
    };
    std::vector<call> sent;
};

class RipIntakeTest : public home_testing::HomeTest {
protected:
    // The link files must be written before ensure_loaded, which takes the two links from them.
    // routes_changed outlives a single test, so it is cleared here to let a test see that its own
    // call set it.
    void SetUp() override {
        HomeTest::SetUp();
        write_file("links.cfg", "2:5020/1 2:5020/2\n2:5020/1 2:5020/3\n");
        write_file("links.dat", "");
        link_set.ensure_loaded();
        routes_changed = false;
    }
    // stop_requested is global as well: left at 1, it would cut short the scans of the tests that
    // follow.
    void TearDown() override {
        stop_requested = 0;
        HomeTest::TearDown();
    }
    // A HI is merely acknowledged by do_one_rip: no route changes and nothing is sent. The scan
    // tests therefore recognise a handled file by its "Got HI from" line and, after the deletion,
    // by its absence.
    void write_hi(const char* name) {
        write_file(name,
                   "type HI\nfrom 2:5020/2\ncapas 2:5020/2 RIF\nto 2:5020/1\n"
                   "created 1/2/126 3:04:05\n");
    }
    // A RIP as link `from` sends it: made now, seen by the sender.
    static rip incoming(unsigned char type, const addr& from, const char* target) {
        rip r;
        r.type = type;
        r.from = r.creator = from;
        r.to = main_address;
        (type == RIP_OFF ? r.off : r.ad) = addr(string(target));
        r.set_created(std::time(nullptr));
        r.path.push_back(from);
        r.seenby.push_back(from);
        return r;
    }
    void store(const char* dest, const addr& via) {
        routes.add(string(dest) + " " + via.to_string() + " 0/0/0 0:0:1 1 " +
                   std::to_string(std::time(nullptr)).c_str() + " + - !");
    }
    std::vector<addr> sent_to() const {
        std::vector<addr> to;
        for (const auto& c : link_set.sent) to.push_back(c.to);
        return to;
    }
    recording_links link_set;
    base routes;
    approve approvals;
    // Declared last because it keeps references to the three members above: they are built before
    // it and destroyed after it.
    rip_intake intake{link_set, routes, approvals};
};

TEST_F(RipIntakeTest, AcceptedAdIsStoredAndPassedOnWithThisNodeAdded) {
    rip r = incoming(RIP_AD, link_a(), "2:5020/2");
    intake.do_ad("none", r);
    EXPECT_TRUE(routes_changed);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes.at(0).via, link_a());
    // Two calls for two links: the sender link_a is among them, since the recording ignores the
    // check flag.
    ASSERT_EQ(link_set.sent.size(), 2u);
    const rip& out = link_set.sent[0].r;
    EXPECT_EQ(out.hops, 1);
    EXPECT_EQ(out.path.front(), main_address);
    EXPECT_EQ(out.seenby.back(), main_address);
}

// 2:5020/9 is not in links.cfg. The refusal has to come before the route base is touched, so both
// the base and the record of sent RIPs stay empty.
TEST_F(RipIntakeTest, AdFromAStrangerIsRefusedAndNothingStored) {
    rip r = incoming(RIP_AD, addr(string("2:5020/9")), "2:5020/9");
    EXPECT_THROW(intake.do_ad("none", r), Ex_Arg);
    EXPECT_TRUE((routes.size() == 0));
    EXPECT_TRUE(link_set.sent.empty());
}

TEST_F(RipIntakeTest, LossAnswerNeverLeadsBackThroughTheReporter) {
    struct loss_case {
        const char* label;
        addr net_via;  // the next hop of the kept wider route
        bool answered;
    } cases[] = {{"the only way runs through the reporter", link_a(), false},
                 {"another link serves the net", link_b(), true}};
    for (const loss_case& c : cases) {
        SCOPED_TRACE(c.label);
        // Assigning to routes keeps the object that intake refers to, so the second case starts
        // from an empty base with the same intake.
        routes = base();
        link_set.sent.clear();
        store("2:5020/*", c.net_via);
        rip r = incoming(RIP_OFF, link_a(), "2:5020/52");
        intake.do_off(r);
        std::vector<addr> expected;
        if (c.answered) expected.push_back(link_a());
        EXPECT_EQ(sent_to(), expected);
        if (c.answered) {
            EXPECT_EQ(link_set.sent[0].r.type, RIP_AD);
        }
    }
}

TEST_F(RipIntakeTest, LossOfAPatternKeepingOnlyNarrowerRoutesIsPassedOn) {
    store("2:5020/9", link_a());
    store("2:5020/9", link_b());
    rip r = incoming(RIP_OFF, link_a(), "2:5020/*");
    EXPECT_NO_THROW(intake.do_off(r));
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes.at(0).via, link_b());
    ASSERT_EQ(link_set.sent.size(), 2u);
    EXPECT_EQ(link_set.sent[0].r.type, RIP_OFF);
    EXPECT_EQ(link_set.sent[0].r.hops, 1);
}

TEST_F(RipIntakeTest, OnlyALocalRipMaySpeakForThisNode) {
    write_file("rip00001.rip",
               "type OFF\nfrom 2:5020/1\nto 2:5020/1\noff 2:5020/*\n"
               "created 1/2/126 3:04:05\n");
    store("2:5020/9", link_a());
    capture();
    // A refused file never enters the handled names, which is why the local scan below can take up
    // the same file again.
    intake.scan_rips(".", rip_origin::network);
    EXPECT_NE(captured().find("Error: do_one_rip: The rip from our own address came from "
                              "outside (2:5020/1.0@fidonet)\n"),
              std::string::npos);
    EXPECT_TRUE(port::exists("rip00001.rip"));
    EXPECT_EQ(routes.size(), 1u);
    // As a loss from this node itself it skips check_in and removes the route although its next
    // hop is link_a. Had a covered route survived, do_off would throw and the file would stay.
    intake.scan_rips(".", rip_origin::local);
    intake.checkpoint();
    intake.finish_deleting();
    EXPECT_FALSE(port::exists("rip00001.rip"));
    EXPECT_EQ(routes.size(), 0u);
}

TEST_F(RipIntakeTest, HopCountStopsGrowingAtItsCeiling) {
    rip r = incoming(RIP_AD, link_a(), "2:5020/2");
    // Starts at the ceiling, where add_this_node must leave the count alone instead of making it
    // 65536.
    r.hops = 65535;
    intake.do_ad("none", r);
    ASSERT_FALSE(link_set.sent.empty());
    EXPECT_EQ(link_set.sent[0].r.hops, 65535);
}

TEST_F(RipIntakeTest, StopRequestFinishesTheCurrentFileAndLeavesTheRest) {
    write_hi("rip00001.rip");
    write_hi("rip00002.rip");
    write_hi("rip00003.rip");
    // Set before the scan starts, yet one file is still handled: the request takes effect between
    // files, not ahead of the first.
    stop_requested = 1;
    capture();
    intake.scan_rips(".", rip_origin::local);
    intake.delete_handled();
    intake.finish_deleting();
    std::string out = captured();
    int left =
        port::exists("rip00001.rip") + port::exists("rip00002.rip") + port::exists("rip00003.rip");
    EXPECT_EQ(left, 2);
    // Equal first and last positions mean the text occurs at most once. They are also equal when
    // it is absent, so the stop line below gets a separate check that it is there at all.
    EXPECT_EQ(out.find("Got HI from"), out.rfind("Got HI from"));
    const char* stop_line =
        "Error: Vask execution shut down by signal or ^C, unprocessed rips left.\n";
    EXPECT_NE(out.find(stop_line), std::string::npos);
    EXPECT_EQ(out.find(stop_line), out.rfind(stop_line));
}

// Once its deletion has ended a name is free again: a new file under it is
// handled like any other.
TEST_F(RipIntakeTest, ANameIsFreeAgainOnceItsFileIsDeleted) {
    capture();
    for (int round = 0; round < 2; ++round) {
        write_hi("rip00001.rip");
        intake.scan_rips(".", rip_origin::local);
        intake.checkpoint();
        // Needed before the next round: finish_deleting is what takes the name out of the handled
        // names. Without it the new file could be passed over as already handled.
        intake.finish_deleting();
        EXPECT_FALSE(port::exists("rip00001.rip")) << round;
    }
    std::string out = captured();
    EXPECT_NE(out.find("Got HI from"), out.rfind("Got HI from"));
}

// A handled file waits for the checkpoint (later scans pass it over); a
// failing one stays for the next run.
TEST_F(RipIntakeTest, HandledFilesGoAtTheCheckpointFailingOnesStay) {
    write_file("rip00001.rip", "type NOP\nfrom 2:5020/2\nto 2:5020/1\ncreated 1/2/126 3:04:05\n");
    write_hi("rip00002.rip");
    int checkpoints = 0;
    intake.set_checkpoint([&] {
        ++checkpoints;
        // The step runs before delete_handled, so the file must still be on disk at this point.
        EXPECT_TRUE(port::exists("rip00002.rip"));
    });
    capture();
    intake.scan_rips(".", rip_origin::local);
    // The second scan passes over rip00002.rip, whose HI is thus reported once, but tries the
    // failing rip00001.rip again.
    intake.scan_rips(".", rip_origin::local);
    EXPECT_TRUE(port::exists("rip00002.rip"));
    intake.checkpoint();
    intake.finish_deleting();
    std::string out = captured();
    EXPECT_EQ(checkpoints, 1);
    EXPECT_TRUE(port::exists("rip00001.rip"));
    EXPECT_FALSE(port::exists("rip00002.rip"));
    EXPECT_NE(out.find("Unknown RIP type"), std::string::npos);
    EXPECT_EQ(out.find("Got HI from"), out.rfind("Got HI from"));
}

TEST_F(RipIntakeTest, BaseIsSavedAfterEveryTwentyFirstScan) {
    // The count runs for the whole process: first catch up with a save.
    auto scan_saves = [&] {
        port::remove_file("RIP_Base");
        intake.scan_rips(".", rip_origin::local);
        return port::exists("RIP_Base");
    };
    // A new intake starts its countdown at 20 and saves when a scan finds it at 0 or below: scans
    // 1 to 20 find 20 down to 1, scan 21 finds 0. The limit keeps the loop from running on if no
    // save ever comes.
    int scans = 1;
    while (!scan_saves()) ASSERT_LE(++scans, 21);
    // The save has just reset the countdown, so within these 42 scans only the 21st and the 42nd
    // may write the base.
    for (int scan = 1; scan <= 42; ++scan) EXPECT_EQ(scan_saves(), scan % 21 == 0) << scan;
}

}  // namespace
