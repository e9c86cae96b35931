// One RIP for one link: OUT rules and SEENBY when checking, the link's own
// FROM and TO, the OUT delay of ADs, and the file in DIR/out.
#include <gtest/gtest.h>

#include <ctime>

#include "links/rip_for_link.h"
#include "port/files.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::stderr_of;

class RipForLinkTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        home_testing::HomeTest::SetUp();
        l.our_address = addr(string("2:5020/2"));
        l.address = addr(string("2:5020/100"));
        l.out_rules.rules.rules = {restriction{false, addr(string("2:5040/*"))}};
        l.out_rules.time_plus = 43200;
        r.type = RIP_AD;
        r.ad = addr(string("2:5040/*"));
        // An address at neither end of the link: a FROM or TO that was not replaced shows up, and
        // so does a creator that was.
        r.from = r.to = r.creator = addr(string("2:5099/1"));
        r.set_created(created);
    }
    rip read_back(const string& name) {
        rip back;
        back.load(name);
        return back;
    }
    vask::link l;
    rip r;
    std::time_t created = std::time(nullptr) - 100;
};

TEST_F(RipForLinkTest, RefusedByOutRulesOrSeenbyOnlyWhenChecking) {
    std::string err = stderr_of([&] { EXPECT_TRUE(write_rip_for_link(r, l, true).empty()); });
    EXPECT_EQ(err, "***     Will not come to 2:5020/100.0@fidonet due to restriction\n");

    rip off = r;
    off.type = RIP_OFF;
    // The same address the OUT rule refuses, so a later success shows that the rule is not applied
    // to this type.
    off.off = off.ad;
    off.seenby = {addr(string("2:5020/100"))};
    err = stderr_of([&] { EXPECT_TRUE(write_rip_for_link(off, l, true).empty()); });
    EXPECT_EQ(err, "***     Will not come to 2:5020/100.0@fidonet due to seenby\n");
    // A refusal returns before any file is opened, and DIR/out is made on the first attempt to
    // create one.
    EXPECT_FALSE(port::exists(file("out")));

    off.seenby = {addr(string("2:5020/101"))};
    EXPECT_FALSE(write_rip_for_link(off, l, true).empty());  // OUT rules are for ADs only
    // The very AD refused at the top is written once checking is off.
    EXPECT_FALSE(write_rip_for_link(r, l, false).empty());
}

TEST_F(RipForLinkTest, WrittenWithTheLinksAddressesAndAgedByTheOutDelay) {
    // Outside the rule's pattern, so the AD passes with checking on.
    r.ad = addr(string("2:5050/1"));
    string name;
    std::string err = stderr_of([&] { name = write_rip_for_link(r, l, true); });
    EXPECT_EQ(err, "***     Will come to 2:5020/100.0@fidonet\n");
    const std::string prefix = dir() + "/out/rip";
    EXPECT_EQ(std::string(name).substr(0, prefix.size()), prefix);
    rip back = read_back(name);
    EXPECT_EQ(back.from, l.our_address);
    EXPECT_EQ(back.to, l.address);
    EXPECT_EQ(back.creator, r.creator);
    std::tm written = back.created;
    // Lets mktime() work out daylight saving itself; a wrong flag could shift the result by an
    // hour.
    written.tm_isdst = -1;
    // Ageing moves the creation time back, here by 43200 seconds, or twelve hours.
    EXPECT_EQ(std::mktime(&written), created - 43200);

    rip ping;
    ping.type = RIP_PING;
    ping.from = main_address;
    ping.set_created(created);
    rip ping_back = read_back(write_rip_for_link(ping, l, false));
    std::tm ping_time = ping_back.created;
    ping_time.tm_isdst = -1;
    EXPECT_EQ(std::mktime(&ping_time), created);  // only ADs are aged
    EXPECT_EQ(ping_back.type, RIP_PING);
}

TEST_F(RipForLinkTest, UncreatableFileThrowsErrno) {
    // DIR itself is absent, so making DIR/out after the first failed open does not help and the
    // second open fails too.
    cfg.DIR = (dir() + "/missing/deeper").c_str();
    try {
        write_rip_for_link(r, l, false);
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(string(e.where), string("VaskApp::send_rip_to_link"));
        // Compares just the 13 characters before the file name, which varies.
        EXPECT_EQ(std::string(e.what).substr(0, 13), "can't create ");
    }
}

}  // namespace
