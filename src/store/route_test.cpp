#include "store/route.h"

#include <gtest/gtest.h>

#include "testing/home_fixture.h"

namespace {

using home_testing::HomeTest;

using RouteTest = HomeTest;

TEST_F(RouteTest, ComparePatternsFindsOverlapAndTheWiderSide) {
    // The node's own address is 2:5020/1.
    struct row {
        const char* dest;
        const char* a;
        bool overlap, a_wider, dest_wider;
    } rows[] = {
        {"2:5020/*", "2:5020/52", true, false, true},
        {"2:5020/52", "2:5020/*", true, true, false},
        {"2:5020/52", "2:5020/52", true, true, true},
        {"2:5020/52", "2:5030/52", false, false, false},
        {"2:5020/52", "3:5020/52", false, false, false},
        {"2:5020/52.3", "2:5020/52.4", false, false, false},
        {"2:5020/52", "2:5020/52.4", true, false, false},  // point 0 overlaps, is not wider
        {"2:5020/52@fidonet", "2:5020/52@othernet", false, false, false},
        {"*#*:*/*", "2:5020/52", true, false, true},
        {"2:5020/52", "*#2:5020/52", true, true, false},
        {"2:*/*", "*:5020/*", true, true, false},  // zone decides before net
        {"2:5030/1.*", "2:5030/1", true, false, true},
        {"2:5020/1", "2:5020/1.*", false, false, false},    // own address wild in a
        {"2:5020/1.*", "2:5020/1.5", false, false, false},  // own address wild in dest
        {"2:5020/1.*", "2:5020/1.*", true, true, true},
    };
    for (const row& c : rows) {
        bool a_wider = true, dest_wider = true;
        bool overlap = compare_patterns(addr(c.dest), addr(c.a), a_wider, dest_wider);
        EXPECT_EQ(overlap, c.overlap) << c.dest << " / " << c.a;
        if (!overlap) continue;
        EXPECT_EQ(a_wider, c.a_wider) << c.dest << " / " << c.a;
        EXPECT_EQ(dest_wider, c.dest_wider) << c.dest << " / " << c.a;
    }
}

TEST_F(RouteTest, RouteLineShowsEveryFieldAndBareSignsForEmptyFlags) {
    route r;
    r.dest = addr("2:5020/52");
    r.via = addr("2:5020/1");
    r.transit.minutes = 5;
    r.transit.seconds = 12;
    r.hops = 3;
    r.stamp = 100;
    EXPECT_EQ(route_line(r), "2:5020/52.0@fidonet 2:5020/1.0@fidonet 0/0/0 0:5:12 3 100 + - !");
    r.transit = {1, 2, 3, 4, 5, 6};
    r.plus_flags = flag_set{"A", "B"};
    r.not_flags = flag_set{"X"};
    EXPECT_EQ(route_line(r), "2:5020/52.0@fidonet 2:5020/1.0@fidonet 4/5/6 3:2:1 3 100 +A,B - !X");
}

TEST_F(RouteTest, TransitBorrowsFieldByFieldAndCountsMonthsAs31Days) {
    std::tm local{}, created{};
    local.tm_mday = 1, local.tm_mon = 2, local.tm_year = 126, local.tm_sec = 10;
    created.tm_mday = 28, created.tm_mon = 1, created.tm_year = 126;
    created.tm_hour = 23, created.tm_min = 59, created.tm_sec = 50;
    transit_time t = transit_between(local, created);
    EXPECT_EQ(t.seconds, 20);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.days, 3);
    EXPECT_EQ(t.months, 0);
    EXPECT_EQ(t.years, 0);
    EXPECT_EQ(transit_seconds(t), 3 * 86400 + 20);
    EXPECT_EQ(transit_seconds({0, 0, 0, 0, 1, 1}), 13LL * 31 * 86400);
}

class BetterTest : public RouteTest {
protected:
    // A stored route via 2:5020/7 that took `transit` seconds with `hops`
    // and was stored `stored` seconds before now, and an advertisement from
    // `from` created `age` seconds before now.
    bool better(int transit, int route_hops, long age, int rip_hops,
                const char* from = "2:5020/8", long stored = 1000) {
        route r;
        r.via = addr("2:5020/7");
        r.stamp = now - stored;
        r.transit.seconds = transit;
        r.hops = route_hops;
        r.minus_flags = route_minus;
        rip ad;
        ad.from = addr(from);
        ad.set_created(now - age);
        ad.hops = rip_hops;
        ad.minus_flags = rip_minus;
        return rip_is_better(r, ad, now);
    }
    std::time_t now = 1700000000;
    flag_set route_minus, rip_minus;
};

TEST_F(BetterTest, MinusFlagsDecideFirstWithNaWeighedWhenBothHaveSome) {
    struct row {
        flag_set rip_minus, route_minus;
        bool better;
        const char* line;
    } rows[] = {
        {flag_set{"NA"},
         {},
         false,
         "*** Rip has minus flag (but db record has not), forced to be worse\n"},
        {{},
         flag_set{"RIF"},
         true,
         "*** Rip has no minus flag (but db record has), forced to be better\n"},
        {flag_set{"NA"}, flag_set{"RIF"}, false,
         "*** Rip has -NA flag (but db record has not), forced to be no good\n"},
        {flag_set{"RIF"}, flag_set{"NA", "RIF"}, true,
         "*** Rip has no -NA flag (but db record has), forced to be better\n"},
        {flag_set{"NA"}, flag_set{"NA"}, true, ""},  // time and hops decide
    };
    for (const row& c : rows) {
        rip_minus = c.rip_minus;
        route_minus = c.route_minus;
        capture();
        // Without the flag rules the advertisement would lose on hops.
        bool result = better(100, 1, 50, c.line[0] ? 9 : 1);
        EXPECT_EQ(captured(), c.line);
        EXPECT_EQ(result, c.better) << c.line;
    }
}

TEST_F(BetterTest, FasterAdvertisementWinsOnFewerOrEqualHops) {
    EXPECT_TRUE(better(100, 3, 50, 3));
    EXPECT_TRUE(better(100, 3, 50, 2));
    EXPECT_FALSE(better(100, 3, 50, 4));
    EXPECT_FALSE(better(100, 3, 101, 1));
}

// Same-second copies along equal ways would otherwise each displace the
// route and be sent round again.
TEST_F(BetterTest, AnEquallyFastAdvertisementWinsOnlyOnFewerHops) {
    EXPECT_FALSE(better(100, 3, 100, 3));
    EXPECT_TRUE(better(100, 3, 100, 2));
}

TEST_F(BetterTest, TheRoutesOwnNextHopRenewsItWithALaterAdvertisement) {
    capture();
    EXPECT_TRUE(better(100, 3, 500, 3, "2:5020/7"));  // made after the route was stored
    EXPECT_EQ(captured(), "*** Rip renews the route from the same link\n");
    EXPECT_TRUE(better(100, 3, 500, 2, "2:5020/7"));
    EXPECT_FALSE(better(100, 3, 500, 4, "2:5020/7"));   // a longer way is no renewal
    EXPECT_FALSE(better(100, 3, 1100, 3, "2:5020/7"));  // the copy it was stored from
    EXPECT_FALSE(better(100, 3, 500, 3, "2:5020/8"));   // slower, through another link
}

// A creator whose clock runs ahead: its advertisement is taken as made now.
TEST_F(BetterTest, AnAdvertisementFromTheFutureIsNoRenewalAndCountsAsMadeNow) {
    EXPECT_FALSE(better(0, 3, -86400, 3, "2:5020/7", 0));
    EXPECT_TRUE(better(0, 3, -86400, 2, "2:5020/8", 0));
    EXPECT_FALSE(better(0, 3, -86400, 3, "2:5020/8", 0));
}

TEST_F(RouteTest, RouteTimesOutWhenTheAdvertisementCameLaterThanDbtimeout) {
    cfg.DBTIMEOUT = 1000;
    route r;
    r.stamp = 5000;
    EXPECT_FALSE(route_timed_out(r, 0, 6000));
    EXPECT_TRUE(route_timed_out(r, 0, 6001));
    EXPECT_FALSE(route_timed_out(r, 1, 6001));  // created one second earlier
}

}  // namespace
