// Platform layer: the local time zone, read once.
#pragma once

namespace port {

// Without TZ in the environment the C library looks at /etc/localtime again
// on every local-time conversion; naming that file in TZ (the same zone)
// makes it read the zone once.
void settle_time_zone();

}  // namespace port
