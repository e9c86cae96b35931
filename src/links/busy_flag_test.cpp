// The wait for a node's busy flag, on the fake clock: how long it waits, when
// it takes the flag and when it gives up.
#include "links/busy_flag.h"

#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "port/clock.h"
#include "port/files.h"
#include "port/process_id.h"
#include "testing/home_fixture.h"

namespace {

using home_testing::stderr_of;

// Negative, so it can't be mistaken for a time within the wait.
const long long never = -1;

// One row of the table: who holds the flag and for how long, and what the constructor should make
// of it. Times are in fake milliseconds, while busywait is in seconds as in the configuration.
struct wait_case {
    const char* what;
    std::string held_by;    // the flag's content at the start
    int busywait;           // seconds
    long long released_at;  // ms into the wait when the mailer lets go, or never
    bool taken;
    long long waited_ms;
};

class BusyFlagWait : public home_testing::HomeTest {};

TEST_F(BusyFlagWait, WaitsWholeSecondsUpToBusywait) {
    const std::string own = "vask " + std::to_string(port::process_id()) + "\n";
    // Retries come once a second, so a flag let go at 1500 ms is missed at 1000 and taken at 2000.
    // A mark with the id of a running process is waited for like the mailer's. The id 2147483647
    // is above what Linux gives out, so that flag counts as left behind and is taken without a
    // sleep.
    const wait_case cases[] = {
        {"held for the whole wait", "binkd\n", 3, never, false, 3000},
        {"let go during the wait", "binkd\n", 3, 1500, true, 2000},
        {"let go before the first retry", "binkd\n", 3, 1, true, 1000},
        {"no waiting with BUSYWAIT 0", "binkd\n", 0, never, false, 0},
        {"held by a running vask", own, 2, never, false, 2000},
        {"left by a run that was killed", "vask 2147483647\n", 2, never, true, 0},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.what);
        write("node.bsy", c.held_by);
        cfg.BUSYWAIT = c.busywait;
        port::set_fake_time(1700000000);
        // Plays the mailer: the flag is removed during the sleep that reaches released_at, so the
        // retry right after that sleep finds it gone.
        port::set_fake_sleep_hook([&] {
            if (c.released_at != never && port::fake_ms_passed() >= c.released_at)
                port::remove_file(file("node.bsy"));
        });
        bool taken = false;
        std::string said = stderr_of([&] {
            try {
                busy_flag flag(string(file("node.bsy").c_str()));
                taken = flag.taken();
                // Read while the object is alive, since its destructor removes the flag at the end
                // of the try block.
                EXPECT_EQ(read("node.bsy"), own) << "the flag carries this run's mark";
            } catch (const Ex_Busy&) {
            }
        });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(port::fake_ms_passed(), c.waited_ms);
        // The notice comes only when a wait really begins, so neither BUSYWAIT 0 nor the removal
        // of a dead run's flag prints it.
        EXPECT_EQ(said.find("waiting...") != std::string::npos, c.waited_ms > 0) << said;
        EXPECT_EQ(port::exists(file("node.bsy")), !c.taken) << "taken flags go with the flag";
        if (!c.taken) {
            EXPECT_EQ(read("node.bsy"), c.held_by) << "the holder's flag stays";
        }
        // Every attempt writes the scratch file first, so a refused rename must clean it up as
        // well.
        EXPECT_FALSE(port::exists(file("node.bsy.tmp")));
        port::remove_file(file("node.bsy"));
    }
}

}  // namespace
