// Tests of the clock seam: the fake clock that tests set, its sleeps in
// milliseconds, and the real clock put back.
#include "port/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace port {
namespace {

// Checks the fake clock's arithmetic, its sleep hook and the return to real time. The fake state
// belongs to the whole process, so TearDown() resets it even after a failed test.
class Clock : public ::testing::Test {
protected:
    void TearDown() override { use_real_clock(); }
};

TEST_F(Clock, AFakeClockMovesOnlyBySleepsAndAdvances) {
    set_fake_time(1700000000);
    EXPECT_EQ(now(), 1700000000);
    // now() drops the milliseconds: 999 still reads as the same second, and one more completes it.
    sleep_ms(999);
    EXPECT_EQ(now(), 1700000000) << "still within the first second";
    sleep_ms(1);
    EXPECT_EQ(now(), 1700000001);
    advance_fake_time(61000);
    EXPECT_EQ(now(), 1700000062);
    // 999 + 1 + 61000: sleeps and direct advances count alike.
    EXPECT_EQ(fake_ms_passed(), 62000);
    set_fake_time(5);
    EXPECT_EQ(now(), 5);
    EXPECT_EQ(fake_ms_passed(), 0) << "a new fake time starts its count afresh";
}

TEST_F(Clock, TheSleepHookRunsAfterEachFakeSleep) {
    set_fake_time(100);
    std::vector<long long> seen;
    // The hook runs after the clock has moved, so it sees 250 and then 250 + 750 = 1000.
    set_fake_sleep_hook([&] { seen.push_back(fake_ms_passed()); });
    sleep_ms(250);
    sleep_ms(750);
    EXPECT_EQ(seen, (std::vector<long long>{250, 1000}));
}

TEST_F(Clock, TheRealClockComesBack) {
    set_fake_time(42);
    set_fake_sleep_hook([] { FAIL() << "the hook goes with the fake clock"; });
    use_real_clock();
    // Real readings on both sides bracket now() without assuming an exact second.
    const std::time_t before = std::time(nullptr);
    const std::time_t read = now();
    EXPECT_LE(before, read);
    EXPECT_LE(read, std::time(nullptr));
    sleep_ms(0);
}

}  // namespace
}  // namespace port
