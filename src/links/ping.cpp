// The ping schedule and the PING sender; see ping.h and links::ping.
#include "links/ping.h"

#include <cstdio>
#include <ctime>

#include "core/config.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/stamp_file.h"
#include "links/links.h"
#include "port/clock.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// Compares the stored stamp with the clock to tell whether a cycle is due. links::ping() leaves
// the stamp alone, so the caller must also run mark_ping(), or the next ping_due() still judges by
// the old time.
string stamp_name() { return home_files::path(home_files::ping_stamp); }

}  // namespace

bool ping_due() {
    long long now = static_cast<long long>(port::now());
    long long last = -1;
    if (!read_stamp_file(stamp_name(), last)) {
        print_warning("No ping time stamp found. Running for the first time?");
        return true;
    }
    // Strict comparison: with PINGPERIOD 604800, a stamp 604800 seconds old is not due and one of
    // 604801 is.
    if (now > last + cfg.PINGPERIOD && last != -1) {
        print_info("Initiating regular pinging");
        return true;
    }
    return false;
}

void mark_ping(std::time_t when) {
    write_stamp_file(stamp_name(), static_cast<long long>(when), "mark_ping");
}

void links::ping() {
    print_notice("Pinging...");
    foreach(rip_from_this_node(RIP_PING), false);
}
