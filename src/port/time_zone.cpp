// The local time zone; see time_zone.h.
#include "port/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace port {

void settle_time_zone() {
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

}  // namespace port
