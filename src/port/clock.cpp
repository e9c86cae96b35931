// The clock and sleeping; see clock.h.
#include "port/clock.h"

#include <time.h>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "port/fault.h"

namespace port {

namespace {

// The fake clock in milliseconds since the epoch, and where it started.
bool fake = false;
long long fake_now_ms = 0;
long long fake_start_ms = 0;
std::function<void()> sleep_hook;

}  // namespace

std::time_t now() {
    if (fake) return static_cast<std::time_t>(fake_now_ms / 1000);
    return std::time(nullptr);
}

// What was said before the wait is shown during it. nanosleep is not
// resumed after a signal: a stop signal ends the wait.
void sleep_ms(unsigned ms) {
    if (fake || fault_skips_sleeps()) {
        advance_fake_time(ms);
        if (sleep_hook) sleep_hook();
        return;
    }
    std::fflush(nullptr);
    timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

void set_fake_time(std::time_t seconds) {
    fake = true;
    fake_now_ms = fake_start_ms = static_cast<long long>(seconds) * 1000;
}

void advance_fake_time(long long ms) { fake_now_ms += ms; }

void set_fake_sleep_hook(std::function<void()> hook) { sleep_hook = std::move(hook); }

void use_real_clock() {
    fake = false;
    sleep_hook = nullptr;
}

long long fake_ms_passed() { return fake_now_ms - fake_start_ms; }

}  // namespace port
