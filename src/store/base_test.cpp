/*
 * Runs a route base through small hand-made tables and checks its answers, printed messages,
 * counters and remaining routes. The fixture builds stored routes and advertisements whose ages
 * count back from one reading of the clock, and each test starts with an empty base.
 * Advertisements take two calls: check_rip decides and erases beaten or expired routes, then
 * add_rip stores. Losses go through process_off, and lookups through find_route or route_to. Tests
 * that compare messages call capture() before the operation and captured() after it.
 */
#include "store/base.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;

const long day = 86400;

// Words go in as written, without the capitals add_flag would give them, so callers must spell
// them in capitals for has_flag to find them.
flag_set flags(std::initializer_list<const char*> words) {
    flag_set set;
    for (const char* w : words) set.insert(w);
    return set;
}

class BaseTest : public HomeTest {
protected:
    // The clock is read once here and again by the base itself, which is why checks on stored
    // times allow two seconds.
    void SetUp() override {
        HomeTest::SetUp();
        now = std::time(nullptr);
    }

    // stamp_age is in seconds before now. The transit is left at its default, so tests that need
    // one go through add_rip.
    route stored(const char* dest, const char* via, long stamp_age = 0, int hops = 1,
                 flag_set minus = {}) {
        route r;
        r.dest = addr(dest);
        r.via = addr(via);
        r.stamp = static_cast<long>(now - stamp_age);
        r.hops = hops;
        r.minus_flags = minus;
        return r;
    }
    // age is in seconds since the advertisement was created; from becomes the via of the route
    // when add_rip stores it.
    rip ad(const char* dest, const char* from, long age = 0, int hops = 1, flag_set minus = {}) {
        rip r;
        r.type = RIP_AD;
        r.ad = addr(dest);
        r.from = addr(from);
        r.set_created(now - age);
        r.hops = hops;
        r.minus_flags = minus;
        return r;
    }
    // Next hops in the order foreach visits them, so a comparison shows both which routes are left
    // and that their order held.
    std::vector<std::string> vias() {
        std::vector<std::string> out;
        routes.foreach([&](const route& r) { out.push_back(r.via.to_string().c_str()); });
        return out;
    }

    std::time_t now = 0;
    base routes;
};

TEST_F(BaseTest, FirstAdvertisementOfAnEmptyBaseIsNewWithoutAnyMatch) {
    cfg.DEBUG = true;
    capture();
    EXPECT_TRUE(routes.check_rip(ad("2:5030/1", "2:5020/7")));
    // Even with DEBUG on, an empty base has nothing to trace, yet the advertisement counts as new.
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(stats.rips_new, 1);
}

TEST_F(BaseTest, AddRipStoresTheAdvertisementWithItsTransit) {
    cfg.DEBUG = true;
    capture();
    routes.add_rip(ad("2:5030/*", "2:5020/7", 3600, 4, flags({"NA"})));
    EXPECT_EQ(captured(), "*** Adding to database\n");
    ASSERT_EQ(routes.size(), 1u);
    const route& r = routes.at(0);
    EXPECT_EQ(r.dest, addr("2:5030/*"));
    EXPECT_EQ(r.via, addr("2:5020/7"));
    EXPECT_EQ(r.hops, 4);
    EXPECT_EQ(r.minus_flags, flags({"NA"}));
    // The stamp is the time of storing, not of creation; the hour the advertisement was under way
    // is kept apart as transit.
    EXPECT_NEAR(r.stamp, now, 2);
    EXPECT_NEAR(transit_seconds(r.transit), 3600, 2);
}

TEST_F(BaseTest, SameAdvertisementArrivingOlderIsRefusedAndNewerReplacesIt) {
    // Sender and hops are the same in all three advertisements, so creation time decides: 100
    // seconds old loses to 10, and 1 second old wins.
    routes.add_rip(ad("2:5030/1", "2:5020/7", 10, 2));
    capture();
    EXPECT_FALSE(routes.check_rip(ad("2:5030/1", "2:5020/7", 100, 2)));
    EXPECT_EQ(routes.size(), 1u);
    EXPECT_TRUE(routes.check_rip(ad("2:5030/1", "2:5020/7", 1, 2)));
    EXPECT_EQ(captured(), "");
    // check_rip has erased the beaten route but not stored the winner; the base stays empty until
    // add_rip is called. The win counts as better, not as new.
    EXPECT_EQ(routes.size(), 0u);
    EXPECT_EQ(stats.rips_better, 1);
    EXPECT_EQ(stats.rips_new, 0);
}

TEST_F(BaseTest, CoveringRouteKeepsANarrowerAdvertisementOut) {
    routes.append(stored("2:5020/*", "2:5020/7"));
    EXPECT_FALSE(routes.check_rip(ad("2:5020/52", "2:5020/8")));
    EXPECT_EQ(routes.size(), 1u);
    EXPECT_EQ(stats.rips_new, 0);
}

TEST_F(BaseTest, WiderAdvertisementTimesOutAnOldNarrowRoute) {
    // The route is ten days and a minute old and the advertisement a minute, so they lie ten days
    // apart and the route goes. In the next test seven days apart is not enough.
    routes.append(stored("2:5020/52", "2:5020/7", 10 * day + 60));
    capture();
    EXPECT_TRUE(routes.check_rip(ad("2:5020/*", "2:5020/8", 60)));
    EXPECT_EQ(captured(), "*!* Route (2:5020/52.0@fidonet > 2:5020/7.0@fidonet) timed out\n");
    EXPECT_EQ(routes.size(), 0u);
    EXPECT_EQ(stats.rips_timed_out, 1);
}

TEST_F(BaseTest, WiderAdvertisementLeavesAYoungerNarrowRouteThatBeatsIt) {
    routes.append(stored("2:5020/52", "2:5020/7", 7 * day, 1));
    // With 5 hops against 1 the advertisement does not replace the route, but a narrower route
    // cannot cover it either. It is therefore accepted while no counter moves, since it met a
    // match and so is not new.
    EXPECT_TRUE(routes.check_rip(ad("2:5020/*", "2:5020/8", 0, 5)));
    EXPECT_EQ(routes.size(), 1u);
    EXPECT_EQ(stats.rips_timed_out + stats.rips_better + stats.rips_new, 0);
}

TEST_F(BaseTest, MinusFlagsWeighOnTheSameDestination) {
    routes.append(stored("2:5030/1", "2:5020/7"));
    capture();
    // Age and hops are equal, so the NA flag alone decides against the advertisement.
    EXPECT_FALSE(routes.check_rip(ad("2:5030/1", "2:5020/8", 0, 1, flags({"NA"}))));
    EXPECT_EQ(captured(), "*** Rip has minus flag (but db record has not), forced to be worse\n");
    EXPECT_EQ(routes.size(), 1u);

    base rif_less;
    rif_less.append(stored("2:5030/1", "2:5020/7", 0, 1, flags({"RIF"})));
    capture();
    // Nine hops against one would speak for the stored route, but its RIF flag outweighs them.
    EXPECT_TRUE(rif_less.check_rip(ad("2:5030/1", "2:5020/8", 0, 9)));
    EXPECT_EQ(captured(), "*** Rip has no minus flag (but db record has), forced to be better\n");
    EXPECT_EQ(rif_less.size(), 0u);
}

TEST_F(BaseTest, DebugTracesEveryMatchAndDecision) {
    cfg.DEBUG = true;
    routes.append(stored("2:5030/1", "2:5020/7"));
    routes.append(stored("2:5040/*", "2:5020/7"));
    capture();
    EXPECT_TRUE(routes.check_rip(ad("2:5030/*", "2:5020/8", 0, 0)));
    EXPECT_TRUE(routes.check_rip(ad("2:5050/1", "2:5020/8")));
    EXPECT_EQ(captured(),
              "*** Match (2:5030/1.0@fidonet > 2:5020/7.0@fidonet)\n"
              "*!* better than old (2:5030/1.0@fidonet > 2:5020/7.0@fidonet)\n"
              "*!* deleting (2:5030/1.0@fidonet > 2:5020/7.0@fidonet)\n"
              "*!* New route\n");
    EXPECT_EQ(stats.rips_new, 1);
}

TEST_F(BaseTest, RouteLossRemovesSeenRoutesAndKeepsWiderOnes) {
    // One route for each case: equal to the loss with its next hop in seenby, wider than the loss,
    // and unrelated to it. The last stays without a message.
    routes.append(stored("2:5020/52", "2:5020/7"));
    routes.append(stored("2:5020/*", "2:5020/8"));
    routes.append(stored("2:5040/1", "2:5020/9"));
    rip off;
    off.type = RIP_OFF;
    off.off = addr("2:5020/52");
    off.seenby = {addr("2:5020/7")};
    off.set_created(now);
    capture();
    EXPECT_FALSE(routes.process_off(off, false));
    EXPECT_EQ(captured(),
              "*!* Removing route to 2:5020/52.0@fidonet via 2:5020/7.0@fidonet\n"
              "*!* Will keep route to 2:5020/*.0@fidonet via 2:5020/8.0@fidonet\n"
              "*!* Lost some routes to 2:5020/52.0@fidonet\n");
    EXPECT_EQ(vias(), (std::vector<std::string>{"2:5020/8.0@fidonet", "2:5020/9.0@fidonet"}));

    off.off = addr("2:5060/1");
    capture();
    // True means that no route to the lost address was kept, not that the base is empty: two
    // unrelated routes are still there.
    EXPECT_TRUE(routes.process_off(off, false));
    EXPECT_EQ(captured(), "");
}

// A late copy of a loss, after the way came back, takes no newer route.
TEST_F(BaseTest, RouteLossKeepsARouteAdvertisedAfterIt) {
    // Stored a minute ago, while the loss below dates from an hour ago. The next hop is in seenby,
    // so only this order of times saves the route.
    routes.append(stored("2:5020/52", "2:5020/7", 60));
    rip off;
    off.type = RIP_OFF;
    off.off = addr("2:5020/52");
    off.seenby = {addr("2:5020/7")};
    off.set_created(now - 3600);
    capture();
    EXPECT_FALSE(routes.process_off(off, false));
    EXPECT_EQ(captured(),
              "*!* Keeping route to 2:5020/52.0@fidonet via 2:5020/7.0@fidonet: "
              "advertised after the loss\n");
    EXPECT_EQ(routes.size(), 1u);
    EXPECT_TRUE(routes.process_off(off, true));  // our own loss takes it all the same
    EXPECT_EQ(routes.size(), 0u);
}

TEST_F(BaseTest, RouteLossOfUnseenNextHopsNeedsForce) {
    routes.append(stored("2:5030/1", "2:5020/7"));
    rip off;
    off.type = RIP_OFF;
    off.off = addr("2:5030/*");
    capture();
    // The loss covers the route, but seenby is empty. The route is kept silently, and the result
    // is false because of it.
    EXPECT_FALSE(routes.process_off(off, false));
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(routes.size(), 1u);
    capture();
    EXPECT_TRUE(routes.process_off(off, true));
    EXPECT_EQ(captured(),
              "*!* Removing route to 2:5030/1.0@fidonet via 2:5020/7.0@fidonet\n"
              "*!* Lost all routes to 2:5030/*.0@fidonet\n");
    EXPECT_EQ(routes.size(), 0u);
}

TEST_F(BaseTest, FindRoutePrefersExactThenTheBestScore) {
    routes.append(stored("2:*/*", "2:5020/10"));
    routes.append(stored("2:5020/*", "2:5020/11"));
    routes.append(stored("2:5020/*", "2:5020/12"));
    EXPECT_EQ(routes.find_route(addr("2:5020/52"), false), addr("2:5020/11"));
    EXPECT_EQ(routes.find_route(addr("2:5030/52"), false), addr("2:5020/10"));
    routes.append(stored("2:5020/52", "2:5020/13"));
    // The exact route was stored last and still wins, so the order of storing counts only between
    // equal scores.
    EXPECT_EQ(routes.find_route(addr("2:5020/52"), false), addr("2:5020/13"));
}

TEST_F(BaseTest, FindRouteWithoutAServingRouteThrowsRouteNotFound) {
    routes.append(stored("2:5020/*", "2:5020/11", 0, 1, flags({"RIF"})));
    routes.append(stored("*#*:*/*", "2:5020/12"));  // scores 0: never chosen
    EXPECT_EQ(routes.find_route(addr("2:5020/52"), false), addr("2:5020/11"));
    try {
        // With rif_only the route flagged RIF is passed over, and the one that remains scores 0,
        // so nothing serves the address.
        routes.find_route(addr("2:5020/52"), true);
        ADD_FAILURE();
    } catch (const Ex_EOF& e) {
        EXPECT_EQ(e.where, "base::find_route");
        EXPECT_EQ(e.what, "EOF");
        EXPECT_EQ(e.extra, "Route not found");
    }
    base empty;
    EXPECT_THROW(empty.find_route(addr("2:5020/52"), false), Ex_EOF);
}

// The route a query shows is the one find_route takes its next hop from.
TEST_F(BaseTest, RouteToIsTheRouteFindRouteChooses) {
    routes.append(stored("2:*/*", "2:5020/10"));
    routes.append(stored("2:5020/*", "2:5020/11", 0, 3));
    const route* r = routes.route_to(addr("2:5020/52"), false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dest, addr("2:5020/*"));
    EXPECT_EQ(r->hops, 3);
    // Where find_route would throw, route_to answers with a null pointer, which callers must
    // check.
    EXPECT_EQ(routes.route_to(addr("3:1/1"), false), nullptr);
}

// A loss covers a stored route when it is at least as wide: what a forced
// process_off removes.
TEST_F(BaseTest, CoversSomeAsALossWouldRemove) {
    routes.append(stored("2:5020/*", "2:5020/11"));
    EXPECT_TRUE(routes.covers_some(addr("2:5020/*")));
    EXPECT_TRUE(routes.covers_some(addr("2:*/*")));
    // A loss narrower than the stored route covers nothing, though the route itself covers the
    // lost address; an equal pattern, as in the first check, is enough.
    EXPECT_FALSE(routes.covers_some(addr("2:5020/52")));
    EXPECT_FALSE(routes.covers_some(addr("2:5030/*")));
}

TEST_F(BaseTest, FindRouteTracesMatchesWithDebug) {
    cfg.DEBUG = true;
    routes.append(stored("2:5020/*", "2:5020/11"));
    capture();
    routes.find_route(addr("2:5020/52"), false);
    EXPECT_EQ(captured(), "*** Match (2:5020/52.0@fidonet > 2:5020/11.0@fidonet)\n");
}

}  // namespace
