/*
 * Maps small RIP files into a temporary tree and checks the resulting names, contents and
 * refusals. The fixture supplies a map directory, the default format and one RIP, and tests change
 * the format where they need another. Refusals are also checked for what they leave behind: the
 * RIP still in place and no map directory.
 */
#include "routing/map.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/config.h"
#include "port/files.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::read_file;
using home_testing::write_file;

const char* const default_format = "%s/%s#%s_%s_%s.%s";

// Runs in a fresh home directory with the map at "./map", as a node would.
class MapTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        cfg.MAP = "./map";
        cfg.MAPFORMAT = default_format;
        write_file("rip00123.rip", "type AD\n");
    }
};

TEST_F(MapTest, DefaultFormatFilesTheRipUnderTheAddressWithDollarForStar) {
    map_ad("./rip00123.rip", addr("2:5020/*@fidonet"));
    // The last "%s" takes the whole path "./rip00123.rip", so "0." followed by "./rip00123.rip"
    // makes a directory ending in "_0.." with the RIP inside it.
    EXPECT_EQ(read_file("map/fidonet/2#5020_$_0../rip00123.rip"), "type AD\n");
    EXPECT_TRUE(port::exists("rip00123.rip"));  // deleted by the intake after its checkpoint
}

// Without a sixth "%s" the path plays no part in the name, so both RIPs map to "2-5020-1.0" and
// the later one must win.
TEST_F(MapTest, FiveConversionsNameTheFileAfterTheAddressAndReplaceIt) {
    cfg.MAPFORMAT = "%s/%s-%s-%s.%s";
    write_file("old.rip", "older\n");
    map_ad("./old.rip", addr("2:5020/1@fidonet"));
    map_ad("./rip00123.rip", addr("2:5020/1@fidonet"));
    EXPECT_EQ(read_file("map/fidonet/2-5020-1.0"), "type AD\n");
    EXPECT_TRUE(port::exists("rip00123.rip"));  // deleted by the intake after its checkpoint
}

// "%%" takes no argument, so the second "%s" still gets the zone, 2.
TEST_F(MapTest, PercentPercentIsALiteralPercent) {
    EXPECT_STREQ(map_name("%s:100%%:%s", addr("2:5020/1@fidonet"), "x").c_str(), "fidonet:100%:2");
}

TEST_F(MapTest, AFormatWithOtherConversionsIsRefusedAndTheRipStays) {
    // Widths and flags fail because 's' must follow the '%' directly; "%s%" fails on its lone last
    // '%'.
    const char* const bad_formats[] = {
        "%d/%s",          "%s/%n", "%5s", "%s%", "%-s",
        "%s%s%s%s%s%s%s",  // one argument more than there are
    };
    for (const char* format : bad_formats) {
        cfg.MAPFORMAT = format;
        try {
            map_ad("./rip00123.rip", addr("2:5020/1@fidonet"));
            ADD_FAILURE() << format << " accepted";
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.where.c_str(), "map_ad") << format;
            EXPECT_NE(std::string(e.what.c_str()).find("MAPFORMAT"), std::string::npos);
            EXPECT_STREQ(e.extra.c_str(), format);
        }
    }
    EXPECT_TRUE(port::exists("rip00123.rip"));
    // Not even the directory exists, because the name is refused before the first copy is tried.
    EXPECT_FALSE(port::exists("map"));
}

TEST_F(MapTest, ADomainThatWouldLeaveTheMapIsRefused) {
    // A domain holding '/' never gets this far: the address parser refuses it.
    EXPECT_THROW(addr("2:5020/1@../../escape"), Ex_Arg);
    const char* const hostile[] = {"2:5020/1@..", "..#2:5020/1", "2:5020/1@a\\b",
                                   "2:5020/1@a\\..\\..\\b"};
    for (const char* text : hostile) {
        // Built outside the try block: the address parser accepts these domains, and the refusal
        // has to come from map_ad.
        addr ad(text);
        try {
            map_ad("./rip00123.rip", ad);
            ADD_FAILURE() << text << " accepted";
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.where.c_str(), "map_ad");
            EXPECT_STREQ(e.extra.c_str(), ad.domain.c_str());
        }
    }
    EXPECT_TRUE(port::exists("rip00123.rip"));
    EXPECT_FALSE(port::exists("map"));
}

// Making the directories cannot supply a missing source, so the second copy fails as well and its
// exception reaches the caller.
TEST_F(MapTest, AFailingCopyIsThrown) {
    EXPECT_THROW(map_ad("./absent.rip", addr("2:5020/1@fidonet")), General_Ex);
}

}  // namespace
