/*
 * Checks the host-routing decision on pairs of parsed addresses, then the debug lines it leaves
 * behind. The decision is tested through a table, and the trace by capturing stderr with debug
 * output switched on for a moment.
 */
#include "routing/host_routing.h"

#include <gtest/gtest.h>

#include "core/config.h"

namespace {

struct host_case {
    const char* creator;
    const char* ad;
    bool expected;
};

TEST(HostRoutingTest, OnlyANetHostAdvertisingItsWholeNet) {
    // Each refused row breaks a single condition: net, zone, creator's node, creator's point,
    // advertised node, advertised point, wildcard net, domain. The third row shows that
    // "fidonet.org" and "FidoNet" count as one domain.
    const host_case cases[] = {
        {"2:5020/0", "2:5020/*", true},
        {"2:5020/0", "2:5020/*.*", true},
        {"2:5020/0@fidonet.org", "2:5020/*@FidoNet", true},
        {"2:5020/0", "2:5021/*", false},
        {"2:5020/0", "3:5020/*", false},
        {"2:5020/1", "2:5020/*", false},
        {"2:5020/0.1", "2:5020/*", false},
        {"2:5020/0", "2:5020/1.*", false},
        {"2:5020/0", "2:5020/*.1", false},
        {"2:5020/0", "2:*/*", false},
        {"2:5020/0@fidonet", "2:5020/*@othernet", false},
    };
    for (const host_case& c : cases)
        EXPECT_EQ(host_routing_ok(addr(c.creator), addr(c.ad)), c.expected)
            << c.creator << " advertising " << c.ad;
}

TEST(HostRoutingTest, TracesTheTestWhenDebugIsOn) {
    // cfg is shared by the tests of this program, so both settings are put back before the
    // comparison.
    bool saved_debug = cfg.DEBUG, saved_ansi = cfg.ANSI;
    cfg.DEBUG = true;
    cfg.ANSI = false;
    testing::internal::CaptureStderr();
    // The accepted pair prints two lines and the refused one below only the first, which makes
    // three in all.
    host_routing_ok(addr("2:5020/0@fidonet"), addr("2:5020/*@fidonet"));
    host_routing_ok(addr("2:5020/1@fidonet"), addr("2:5020/*@fidonet"));
    std::string out = testing::internal::GetCapturedStderr();
    cfg.DEBUG = saved_debug;
    cfg.ANSI = saved_ansi;
    EXPECT_EQ(out,
              "Debug: Testing for host (2:5020/0.0@fidonet) routing for net "
              "2:5020/*.0@fidonet\n"
              "Debug: Host routing correct\n"
              "Debug: Testing for host (2:5020/1.0@fidonet) routing for net "
              "2:5020/*.0@fidonet\n");
}

}  // namespace
