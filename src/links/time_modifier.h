// The value of a link's "TIME+=" modifier: a number with a unit letter
// (D, H, M, S) or one of the named delays (WEEK, DAY, ZMH, HOLD, !CM, CM).
#pragma once

#include "text/string.h"

// Seconds for the upper-case value. A number without a known unit counts as
// seconds and an unknown word as 0; both write an error line.
int time_plus_value(const string& value);
