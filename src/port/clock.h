// Platform layer: the one clock of the program, and sleeping.
//
// Every reading of the time of day goes through now(), every pause through
// sleep_ms(). A test sets a fake clock instead: now() then answers the fake
// time, and a sleep advances it at once instead of waiting. The fake clock
// is process-wide; use_real_clock() puts the real one back (a test fixture
// does so after every test, so the order of tests cannot change a result).
#pragma once

#include <ctime>
#include <functional>

namespace port {

// Seconds since the epoch, as std::time gives them.
std::time_t now();

// Sleeps for the given milliseconds, returning early when a signal handler
// runs (the stop signals of signals.h). Buffered output is written first.
// Under a fake clock, advances it by ms and returns at once.
void sleep_ms(unsigned ms);

// Test hooks. set_fake_time makes now() answer `seconds` (at the start of
// that second) until use_real_clock(); advance_fake_time moves it on;
// set_fake_sleep_hook names what runs after each sleep under the fake clock
// (a test's stand-in for what happens elsewhere meanwhile).
void set_fake_time(std::time_t seconds);
void advance_fake_time(long long ms);
void set_fake_sleep_hook(std::function<void()> hook);
void use_real_clock();

// Under a fake clock: the milliseconds slept (and advanced) since it was set.
long long fake_ms_passed();

}  // namespace port
