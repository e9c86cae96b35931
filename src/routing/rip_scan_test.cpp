/*
 * Runs the RIP scan through VaskApp, with real files in a scratch home directory, and judges it by
 * what remains on disk and what was printed. Each test writes its RIP files, calls scan_rips and
 * looks at the result at once, so handled files must be gone when the call returns. The
 * application object is built after the link files exist and torn down before the directory is
 * given up.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/home_fixture.h"
#include "app/run_state.h"
#include "app/vask_app.h"
#include "port/files.h"

namespace {

using home_testing::write_file;

// RIP intake run by the application object in a scratch home directory.
class RipScanTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        write_file("links.cfg", "2:5020/1 2:5020/2\n");
        write_file("links.dat", "");
        app.emplace();
        app->ensure_loaded();
    }
    void TearDown() override {
        // The flag is global and would otherwise stop the scans of later tests.
        stop_requested = 0;
        app.reset();
        HomeTest::TearDown();
    }
    void write_hi(const char* name) {
        write_file(name, "type HI\nfrom 2:5020/2\ncapas 2:5020/2 RIF\nto 2:5020/1\n"
                         "created 1/2/126 3:04:05\n");
    }
    // Optional because a plain member would be constructed before SetUp has prepared the home
    // directory.
    std::optional<VaskApp> app;
};

TEST_F(RipScanTest, StopRequestFinishesTheCurrentFileAndLeavesTheRest) {
    write_hi("rip00001.rip");
    write_hi("rip00002.rip");
    write_hi("rip00003.rip");
    stop_requested = 1;
    capture();
    app->scan_rips(".");
    std::string out = captured();
    int left = port::exists("rip00001.rip") + port::exists("rip00002.rip") +
               port::exists("rip00003.rip");
    EXPECT_EQ(left, 2);
    EXPECT_EQ(out.find("Got HI from"), out.rfind("Got HI from"));
    const char* stop_line =
        "Error: Vask execution shut down by signal or ^C, unprocessed rips left.\n";
    EXPECT_NE(out.find(stop_line), std::string::npos);
    EXPECT_EQ(out.find(stop_line), out.rfind(stop_line));
}

TEST_F(RipScanTest, FailingFileStaysAndTheOthersGoOn) {
    // The failing file has the lower number, and a failure in one file must not keep the other
    // from being handled and deleted.
    write_file("rip00001.rip", "type NOP\nfrom 2:5020/2\nto 2:5020/1\ncreated 1/2/126 3:04:05\n");
    write_hi("rip00002.rip");
    capture();
    app->scan_rips(".");
    std::string out = captured();
    EXPECT_TRUE(port::exists("rip00001.rip"));
    EXPECT_FALSE(port::exists("rip00002.rip"));
    EXPECT_NE(out.find("Unknown RIP type"), std::string::npos);
}

TEST_F(RipScanTest, BaseIsSavedAfterEveryTwentyFirstScan) {
    // The count runs for the whole process: first catch up with a save.
    auto scan_saves = [&] {
        port::remove_file("RIP_Base");
        app->scan_rips(".");
        return port::exists("RIP_Base");
    };
    // At most 21 scans lead to the first save, whatever the count stood at; from there the saves
    // fall on scans 21 and 42.
    int scans = 1;
    while (!scan_saves()) ASSERT_LE(++scans, 21);
    for (int scan = 1; scan <= 42; ++scan) EXPECT_EQ(scan_saves(), scan % 21 == 0) << scan;
}

}  // namespace
