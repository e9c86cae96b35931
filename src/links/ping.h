// The ping schedule: "Ping.Tim" in DIR holds the time the last ping cycle
// started; a cycle is due PINGPERIOD seconds later. The PING sender itself
// is links::ping.
#pragma once

#include <ctime>

// True when no time stamp exists (with a warning) or the period has passed
// since it; false when the stamp cannot be read or is -1.
bool ping_due();
// Writes the time a ping cycle started to "Ping.Tim", once its PINGs have
// left; throws Ex_Errno.
void mark_ping(std::time_t when);
