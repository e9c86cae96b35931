// The greeting of a new link; see new_links.h.
#include "routing/new_links.h"

#include "addr/addr.h"
#include "core/output.h"
#include "port/clock.h"
#include "routing/relay.h"
#include "store/flag_set.h"

namespace {

// A stored route as this node passes it on: made by its destination, as
// announcements are, when the route's own advertisement was made; an own
// address's route is announced anew.
rip advertisement_of(const route& r, std::time_t now) {
    rip ad = rip_from_this_node(RIP_AD);
    ad.ad = ad.creator = r.dest;
    ad.hops = r.hops;
    ad.plus_flags = r.plus_flags;
    ad.minus_flags = r.minus_flags;
    ad.not_flags = r.not_flags;
    ad.set_created(r.via == main_address ? now : r.stamp - transit_seconds(r.transit));
    add_this_node(ad);
    return ad;
}

// A fall-back answer was meant for the link that asked, alone.
bool worth_telling(const route& r, const vask::link& l, std::time_t run_start) {
    return !(r.via == l.address) && !has_flag(r.minus_flags, "RES") && r.stamp < run_start;
}

}  // namespace

void greet_new_links(links& link_set, const base& routes, std::time_t run_start) {
    const std::time_t now = port::now();
    for (const vask::link* l : link_set.new_links()) {
        int told = 0;
        routes.foreach([&](const route& r) {
            if (!worth_telling(r, *l, run_start)) return;
            link_set.send_rip_to_link(advertisement_of(r, now), *l, true);
            ++told;
        });
        string text;
        text.print("New link %s: offered it %d routes", l->address.to_string().c_str(), told);
        print_info(text);
    }
}
