// When a pass writes the route file although no route changed.
#include "store/route_file_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "addr/addr.h"
#include "core/config.h"
#include "port/files.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;

class RouteFileRecordTest : public HomeTest {
protected:
    string record() const { return file("Routes.Set").c_str(); }
};

// The steps follow the order of the checks in route_file_outdated: the route file is there, the
// record can be read, its text equals today's settings.
TEST_F(RouteFileRecordTest, AMissingRouteFileOrRecordMakesItOutdated) {
    EXPECT_TRUE(route_file_outdated(record())) << "no route file";
    write("routes.inc", "");
    EXPECT_TRUE(route_file_outdated(record())) << "no record";
    record_route_file_settings(record());
    EXPECT_FALSE(route_file_outdated(record()));
    write("Routes.Set", "garbage\n");
    EXPECT_TRUE(route_file_outdated(record()));
    port::remove_file(file("routes.inc"));
    // The route file is gone and the record is garbage, and either would call for a rewrite, but
    // the empty name is tested before both and gives false.
    cfg.ROUTEFILENAME = "";
    EXPECT_FALSE(route_file_outdated(record())) << "no route file configured";
}

TEST_F(RouteFileRecordTest, EachSettingThatShapesTheFileMakesItOutdated) {
    const std::function<void()> changes[] = {
        [] { cfg.ROUTEFILEPREF = "head.txt"; },
        [] { cfg.ROUTEFILESUFF = "tail.txt"; },
        [] { cfg.ROUTELINE = "route %0 %1"; },
        [] { cfg.WILDWORD = "Every"; },
        [] { cfg.ROUTEWILDAFTER = false; },
        [] { cfg.POINTROUTING = false; },
        [] { cfg.STRIPDOMAIN = true; },
        [] { cfg.VIASELF = true; },
        [] { own_addresses.push_back(addr("2:5020/100@fidonet")); },
    };
    // The changes alter the globals cfg and own_addresses, so both are put back each round; every
    // change is then measured alone against a record of the starting settings.
    const config_record start = cfg;
    const std::vector<addr> start_own = own_addresses;
    // The route file has to exist, or each EXPECT_TRUE in the loop would pass for its absence
    // alone.
    write("routes.inc", "");
    for (size_t i = 0; i < std::size(changes); ++i) {
        cfg = start;
        own_addresses = start_own;
        record_route_file_settings(record());
        changes[i]();
        EXPECT_TRUE(route_file_outdated(record())) << "change " << i;
        record_route_file_settings(record());
        EXPECT_FALSE(route_file_outdated(record())) << "change " << i;
    }
    // Neither DEBUG nor DBTIMEOUT has a line in route_file_settings(), so the record made in the
    // last round still matches.
    cfg.DEBUG = !cfg.DEBUG;
    cfg.DBTIMEOUT = 5;
    EXPECT_FALSE(route_file_outdated(record())) << "settings the file does not depend on";
}

TEST_F(RouteFileRecordTest, ARecordThatCannotBeWrittenThrows) {
    // The directory is not there, so the record cannot be opened for writing.
    EXPECT_THROW(record_route_file_settings(file("missing/Routes.Set").c_str()), Ex_Errno);
}

}  // namespace
