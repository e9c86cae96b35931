// The ping schedule and the PING sender; see ping.h and links::ping.
#include "links/ping.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "app/config.h"
#include "app/exceptions.h"
#include "app/output.h"
#include "links/links.h"
#include "app/text_file.h"
#include "port/files.h"

namespace {

string stamp_name() { return cfg.DIR + "/Ping.Tim"; }

}  // namespace

bool ping_due() {
    long now = static_cast<long>(std::time(nullptr));
    long last = -1;
    FILE* f = port::open_stream(stamp_name().c_str(), "r");
    if (!f) {
        print_warning("No ping time stamp found. Running for the first time?");
        return true;
    }
    stream_guard guard(f);
    if (std::fscanf(f, "%ld", &last) != 1) return false;
    if (now > last + cfg.PINGPERIOD && last != -1) {
        print_info("Initiating regular pinging");
        return true;
    }
    return false;
}

void mark_ping() {
    long now = static_cast<long>(std::time(nullptr));
    FILE* f = port::open_stream(stamp_name().c_str(), "w");
    if (!f) throw Ex_Errno("mark_ping", "Can't create file", errno);
    stream_guard guard(f);
    std::fprintf(f, "%ld", now);
    bool write_failed = std::ferror(f) != 0;
    if (guard.close() != 0 || write_failed)
        throw Ex_Errno("mark_ping", "Can't write time stamp", errno);
}

void links::ping() {
    print_notice("Pinging...");
    rip r;
    r.type = RIP_PING;
    r.from = main_address;
    r.creator = main_address;
    r.hops = 0;
    r.set_created(std::time(nullptr));
    foreach(r, false);
}
