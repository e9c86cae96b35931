// Advertisement handling: marking ads nobody approved, refusing RIPs from
// strangers and by the link's IN rules, asking the route base, storing an
// accepted route and passing the RIP on with this node added to its path.
#include "routing/rip_intake.h"

#include "addr/addr.h"
#include "core/config.h"
#include "core/output.h"
#include "routing/host_routing.h"
#include "routing/map.h"
#include "routing/relay.h"
#include "store/routes_changed.h"
#include "text/exceptions.h"

void rip_intake::do_ad(const string& path, rip& r) {
    print_notice("Ad " + r.ad.to_string() + " from " + r.from.to_string() + " by " +
                 r.creator.to_string());
    if (r.creator != r.ad && !host_routing_ok(r.creator, r.ad) &&
        !approved(approvals_, r.creator, r.ad)) {
        print_warning("Non-approved ad, marking as -NA");
        add_flag(r.minus_flags, "NA");
    }
    bool from_us = our_aka_matches(r.from);
    if (!from_us && !links_.not_from_link(r)) {
        ++stats.rips_filtered;
        throw Ex_Arg("do_ad", "rip is not from our link", r.from.to_string());
    }
    vask::link sender;
    if (!from_us && !links_.check_in(r, sender)) {
        print_info("rip filtered out");
        ++stats.rips_filtered;
        return;
    }
    if (!routes_.check_rip(r)) {
        print_info("rip gives us no good, ignored");
        ++stats.rips_ignored;
        return;
    }
    routes_changed = true;
    if (cfg.MAP_set) {
        try {
            map_ad(path, r.ad);
        } catch (const General_Ex& e) {
            print_exception(e);
        }
    }
    r.age_by(sender.in_rules.time_plus);
    routes_.add_rip(r);
    add_this_node(r);
    links_.foreach(r, true);
}
