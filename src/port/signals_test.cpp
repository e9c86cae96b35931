// Tests of the stop signals and of a sleep that a stop signal cuts short.
#include "port/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>

#include "port/process.h"

namespace port {
namespace {

// The position in this list is also the index into saved. The loops and that array count 6, so a
// signal added here needs all three changed.
const int handled[] = {SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE};

// Installs the stop signals for one test and puts the test runner's own
// settings back afterwards.
class StopSignals : public ::testing::Test {
protected:
    void SetUp() override {
        // A null new action only reads the current one. This has to come before
        // install_stop_signals, or the handlers under test would be saved as the runner's own.
        for (int i = 0; i < 6; ++i) sigaction(handled[i], nullptr, &saved[i]);
        install_stop_signals(&stop);
    }
    void TearDown() override {
        for (int i = 0; i < 6; ++i) sigaction(handled[i], &saved[i], nullptr);
    }
    // Static because the installed handler keeps the pointer, while a fixture object is gone after
    // its test.
    static volatile std::sig_atomic_t stop;
    struct sigaction saved[6];
};

volatile std::sig_atomic_t StopSignals::stop = 0;

TEST_F(StopSignals, StopSignalsSetTheFlagUserSignalsAreIgnored) {
    for (int signal_number : {SIGINT, SIGTERM, SIGQUIT}) {
        stop = 0;
        // raise returns only after the signal has been handled in this thread, so the flag can be
        // checked straight away.
        raise(SIGUSR1);
        raise(SIGUSR2);
        raise(SIGPIPE);
        EXPECT_EQ(stop, 0);
        raise(signal_number);
        EXPECT_EQ(stop, 1) << "signal " << signal_number;
        struct sigaction action;
        sigaction(signal_number, nullptr, &action);
        EXPECT_EQ(action.sa_flags & SA_RESTART, 0);
    }
}

TEST_F(StopSignals, StopSignalEndsSleepEarly) {
    stop = 0;
    pid_t parent = getpid();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child sends the signal after 200 ms, time for the parent to reach its sleep. It leaves
    // through _exit so that it neither runs the rest of the tests nor flushes output buffers
    // copied from the parent.
    if (child == 0) {
        usleep(200 * 1000);
        kill(parent, SIGTERM);
        _exit(0);
    }
    auto start = std::chrono::steady_clock::now();
    sleep_seconds(20);
    auto waited = std::chrono::steady_clock::now() - start;
    waitpid(child, nullptr, 0);
    EXPECT_EQ(stop, 1);
    // Far above the 0.2 seconds expected and far below the full 20, so a slow machine doesn't fail
    // the test.
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(StopSignals, ChildProgramsGetDefaultIgnoredSignals) {
    // This process ignores both signals, and an ignored signal stays ignored across exec. The
    // shell can die of them only if run_shell puts the defaults back in the child.
    EXPECT_EQ(run_shell("kill -USR1 $$"), 128 + SIGUSR1);
    EXPECT_EQ(run_shell("kill -PIPE $$"), 128 + SIGPIPE);
}

}  // namespace
}  // namespace port
