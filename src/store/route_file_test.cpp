/*
 * Runs suck_in over routes put into a base by hand and compares the whole text of the file it
 * writes; section_of and route_entry_text are also checked directly. The fixture sets the node's
 * address and the file name, then a test adjusts cfg, adds routes and calls written(). Since that
 * rewrites the file from the same base, a test can change one setting and compare again. The later
 * tests cover the prefix and suffix, the errors thrown and an old file that must stay as it was.
 */
#include "store/route_file.h"

#include <gtest/gtest.h>

#include <string>

#include "port/files.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

// The node is 2:9999/1, so routes through 2:5020/1 are someone else's.
class RouteFileTest : public HomeTest {
protected:
    // The base class sets up first, so the addresses and file settings given here are the ones
    // that stand.
    void SetUp() override {
        HomeTest::SetUp();
        main_address = addr("2:9999/1@fidonet");
        own_addresses = {main_address};
        cfg.ROUTEFILEPATH = home.path().c_str();
        cfg.ROUTEFILENAME = "routes.inc";
    }
    // Transit, hops, stamp and flags keep their defaults, as neither the filters nor the line
    // format look at them.
    void add(const char* dest, const char* via) {
        route r;
        r.dest = addr(dest);
        r.via = addr(via);
        routes.append(r);
    }
    std::string written() {
        suck_in(routes);
        return read_file(file("routes.inc"));
    }

    base routes;
};

TEST_F(RouteFileTest, DefaultLineIsNextHopThenDestinationWithDomains) {
    add("2:5030/*", "2:5020/1");
    EXPECT_EQ(written(), "2:5020/1@fidonet 2:5030/All@fidonet\n");
    cfg.STRIPDOMAIN = true;
    EXPECT_EQ(written(), "2:5020/1 2:5030/All\n");
    // The next hop fills %0 and the destination %1, while %% gives a single percent sign.
    cfg.ROUTELINE = "route-to %0 %1 ; 100%%";
    EXPECT_EQ(written(), "route-to 2:5020/1 2:5030/All ; 100%\n");
}

TEST_F(RouteFileTest, RouteWhoseDestinationTakesInItsNextHopNeedsViaself) {
    add("2:5020/*", "2:5020/1");
    EXPECT_EQ(written(), "");
    cfg.VIASELF = true;
    EXPECT_EQ(written(), "2:5020/1@fidonet 2:5020/All@fidonet\n");
}

TEST_F(RouteFileTest, OwnAddressAsDestinationOrNextHopIsNeverWritten) {
    cfg.VIASELF = true;
    add("2:9999/1", "2:5020/7");
    // The own address 2:9999/1 takes in its point 4, so this route is dropped like the one to the
    // node. The test runs one way only: an own address must cover the destination, not the
    // reverse.
    add("2:9999/1.4", "2:5020/7");
    add("2:5030/1", "2:9999/1");
    add("2:5030/3", "2:5020/7");
    // A wildcard route that takes in this node (a default route) is written.
    add("2:9999/*", "2:5020/7");
    EXPECT_EQ(written(),
              "2:5020/7@fidonet 2:5030/3@fidonet\n2:5020/7@fidonet 2:9999/All@fidonet\n");
}

TEST_F(RouteFileTest, PointsAreWrittenOnlyWithPointrouting) {
    add("2:5020/52.3", "2:5020/52");
    EXPECT_EQ(written(), "2:5020/52@fidonet 2:5020/52.3@fidonet\n");
    // The route is left out altogether, not written with its point cut off.
    cfg.POINTROUTING = false;
    EXPECT_EQ(written(), "");
}

TEST_F(RouteFileTest, StripdomainDropsZoneWildRoutesOfOtherDomains) {
    // Without its domain this would read "All:All/All", the same as a route for every fidonet
    // zone, so STRIPDOMAIN drops it.
    add("*:*/*@othernet", "2:5020/7");
    EXPECT_EQ(written(), "2:5020/7@fidonet All:All/All@othernet\n");
    cfg.STRIPDOMAIN = true;
    EXPECT_EQ(written(), "");
}

TEST_F(RouteFileTest, WildWordIsCutToTenCharactersAndWildPointsUseIt) {
    cfg.WILDWORD = "ABCDEFGHIJKLMNO";
    EXPECT_EQ(route_entry_text(addr("2:5030/*")), "2:5030/ABCDEFGHIJ@fidonet");
    EXPECT_EQ(route_entry_text(addr("2:5030/1.*")), "2:5030/1.ABCDEFGHIJ@fidonet");
    // route_entry_text only formats and filters nothing, so here the point is cut and the address
    // still comes back.
    cfg.POINTROUTING = false;
    EXPECT_EQ(route_entry_text(addr("2:5030/1.4")), "2:5030/1@fidonet");
}

TEST_F(RouteFileTest, SectionsGoFromSpecificToWildOrTheReverse) {
    // Wildcard routes that take in the node itself are written as well.
    cfg.VIASELF = true;
    cfg.WILDWORD = "*";
    // This route and the domains one cover their next hop 2:5020/7, so they reach the file only
    // because VIASELF is on.
    add("*:*/*@*", "2:5020/7");     // world
    add("2:5030/*", "2:5020/7");    // nets
    add("*:*/*", "2:5020/7");       // domains
    add("2:5030/1.3", "2:5020/7");  // points
    add("3:*/*", "2:5020/7");       // zones
    add("2:5040/1", "2:5020/7");    // nodes
    add("2:*/5", "2:5020/7");       // fits no section
    add("2:5040/*", "2:5020/7");    // nets
    // A destination without a section is never written: a wild net under a set node, a point under
    // a wild node, a wild domain with a set zone.
    EXPECT_EQ(section_of(addr("2:*/5")), route_section::none);
    EXPECT_EQ(section_of(addr("2:5030/*.3")), route_section::none);
    EXPECT_EQ(section_of(addr("2:*/*@*")), route_section::none);
    const std::string lines[] = {
        "2:5020/7@fidonet 2:5030/1.3@fidonet\n",
        "2:5020/7@fidonet 2:5040/1@fidonet\n",
        "2:5020/7@fidonet 2:5030/*@fidonet\n",
        "2:5020/7@fidonet 2:5040/*@fidonet\n",
        "2:5020/7@fidonet 3:*/*@fidonet\n",
        "2:5020/7@fidonet *:*/*@fidonet\n",
        "2:5020/7@fidonet *:*/*@*\n",
    };
    std::string specific_first;
    for (const std::string& line : lines) specific_first += line;
    EXPECT_EQ(written(), specific_first);
    // Within a section the base order holds in both directions.
    cfg.ROUTEWILDAFTER = false;
    EXPECT_EQ(written(),
              lines[6] + lines[5] + lines[4] + lines[2] + lines[3] + lines[1] + lines[0]);
}

TEST_F(RouteFileTest, PrefixAndSuffixFrameTheRoutes) {
    // With pieces of 2047 characters, the 2052 character line splits into 2047 and 5. The line of
    // exactly 2047 fills its piece, and its line end then comes out as an empty line.
    std::string long_line(2047 + 5, 'p'), exact_line(2047, 'q');
    write_file(file("pref"), "; routes\r\n" + long_line + "\n" + exact_line + "\nlast");
    write_file(file("suff"), "end\n");
    cfg.ROUTEFILEPREF = file("pref").c_str();
    cfg.ROUTEFILESUFF = file("suff").c_str();
    cfg.DEBUG = true;
    add("2:5030/1", "2:5020/7");
    capture();
    std::string text = written();
    EXPECT_EQ(text, "; routes\n" + long_line.substr(0, 2047) + "\nppppp\n" + exact_line +
                        "\n\nlast\n2:5020/7@fidonet 2:5030/1@fidonet\nend\n");
    // The name of each section is printed even when it holds no route; only Nodes has one here.
    EXPECT_EQ(captured(),
              "*!* Creating route file...\n"
              "Debug:   Prefix...\nDebug:   Points...\nDebug:   Nodes...\n"
              "Debug:   Nets...\nDebug:   Zones...\nDebug:   Domains...\n"
              "Debug:   World...\nDebug:   Suffix...\n");
}

TEST_F(RouteFileTest, FailuresNameTheFileAndLeaveTheOldOneWhole) {
    write_file(file("routes.inc"), "old\n");
    // The prefix is copied after the temporary file is opened, so this failure also shows that
    // suck_in removes the temporary.
    cfg.ROUTEFILEPREF = file("missing").c_str();
    try {
        suck_in(routes);
        ADD_FAILURE();
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.where, "suck_in");
        EXPECT_EQ(e.what, "Can't open");
        EXPECT_EQ(e.extra, file("missing").c_str());
    }
    EXPECT_EQ(read_file(file("routes.inc")), "old\n");
    EXPECT_FALSE(port::exists(file("routes.inc.tmp")));
    // The missing prefix is still set, but creating the file fails first. The error names the
    // final file, not the ".tmp" one.
    cfg.ROUTEFILEPATH = file("nodir").c_str();
    try {
        suck_in(routes);
        ADD_FAILURE();
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.what, "Can't create");
        EXPECT_EQ(e.extra, file("nodir/routes.inc").c_str());
    }
}

TEST_F(RouteFileTest, EmptyPathOrNameLeavesTheOldFileAlone) {
    write_file(file("routes.inc"), "old\n");
    add("2:5030/1", "2:5020/7");
    capture();
    cfg.ROUTEFILEPATH = "";
    suck_in(routes);
    cfg.ROUTEFILEPATH = home.path().c_str();
    cfg.ROUTEFILENAME = "";
    suck_in(routes);
    // No notice was printed, so both calls returned before any work began.
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(read_file(file("routes.inc")), "old\n");
}

}  // namespace
