// The link set's life, its questions about senders and the recording of
// PINGs; see links.h. Reading and writing the two files is in links_cfg.cpp
// and links_dat.cpp.
#include "links/links.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "core/output.h"
#include "port/clock.h"
#include "text/exceptions.h"

links::~links() = default;

// loaded is set before "links.dat" is read, so a missing or broken one still
// gets written afresh from the configured links at the end of the run.
void links::ensure_loaded() {
    if (loaded) return;
    load_user();
    loaded = true;
    load_base();
}

void links::require_loaded(const char* where) const {
    if (!loaded) throw Ex_Fail(where, "links base is not loaded", "");
}

bool links::check_in(const rip& r, vask::link& out) const {
    require_loaded("links::check_in");
    for (const vask::link& l : records) {
        if (l.address != r.from) continue;
        out = l;
        return l.in_rules.admits(r);
    }
    print_notice("Got a rip from unknown node: " + r.from.to_string());
    return false;
}

bool links::not_from_link(const rip& r) const {
    require_loaded("links::not_from_link");
    for (const vask::link& l : records)
        if (l.address == r.from) return true;
    return false;
}

namespace {

// Seconds a PING travelled: now minus its creation time read as local time.
long transit_seconds(const rip& r, std::time_t now) {
    std::tm created = r.created;
    created.tm_isdst = -1;
    return static_cast<long>(now - std::mktime(&created));
}

// Shifts the delays one place to the front, puts delay last and answers the
// average over delay and the earlier values that are set. A delay beyond
// the range of the stored field is held at its limit.
long record_delay(std::array<int, 10>& delays, long delay) {
    delay = std::clamp<long>(delay, INT_MIN, INT_MAX);
    long sum = 0, count = 0;
    for (size_t i = 0; i + 1 < delays.size(); ++i) {
        delays[i] = delays[i + 1];
        sum += delays[i];
        if (delays[i] != 0) ++count;
    }
    delays.back() = static_cast<int>(delay);
    return (delay + sum) / (count + 1);
}

}  // namespace

void links::got_ping(const rip& r) {
    ensure_loaded();
    vask::link* l = vask::find_link(records, r.to, r.from);
    if (!l) {
        print_error("Ping from undefined link");
        return;
    }
    if (!std::strstr(l->link_flags.c_str(), "PING")) l->link_flags += "PING";
    string sender;
    r.capas.parse(sender, l->capabilities);
    std::time_t now = port::now();
    l->last_ping = static_cast<long>(now);
    string line;
    line.print("Average ping time is %ld seconds",
               record_delay(l->ping_delays, transit_seconds(r, now)));
    print_info(line);
}

void links::foreach(const rip& r, bool check) {
    ensure_loaded();
    bool failed = false;
    for (size_t i = 0; i < records.size(); ++i) {
        try {
            send_rip_to_link(r, records[i], check);
        } catch (const General_Ex& e) {
            print_exception(e);
            failed = true;
        }
    }
    if (failed) throw Ex_Fail("links::foreach", "Some link failed", "");
}

void links::send_rip_to_link(const rip& r, const vask::link& l, bool check) {
    throw Ex_Fail("links::send_rip_to_link", "No outbound for RIPs to links",
                  l.address.to_string());
}
