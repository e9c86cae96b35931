// Route loss handling: removing the routes an OFF RIP covers, then passing
// the loss on, or, when another route remains, answering the reporting link
// with an old advertisement of that route as a fall-back.
#include "routing/rip_intake.h"

#include <ctime>

#include "addr/addr.h"
#include "core/output.h"
#include "routing/relay.h"
#include "store/routes_changed.h"
#include "text/exceptions.h"

namespace {

// Thirty days: the answer is taken only by a link with nothing better.
const long fallback_age = 2592000;

rip fallback_answer(const rip& loss) {
    rip answer = rip_from_this_node(RIP_AD);
    answer.ad = loss.off;
    answer.to = loss.from;
    answer.age_by(fallback_age);
    add_flag(answer.minus_flags, "RES");
    add_flag(answer.minus_flags, "NA");
    add_this_node_to_path(answer);
    return answer;
}

}  // namespace

void rip_intake::do_off(rip& r) {
    print_notice("Got routing loss for " + r.off.to_string() + " from " + r.from.to_string());
    bool from_us = our_aka_matches(r.from);
    vask::link sender;
    if (!from_us && !links_.check_in(r, sender)) {
        print_info("rip is filtered out");
        ++stats.rips_filtered;
        return;
    }
    // A node that loses no route to it is nobody's way there: passing the
    // loss on would only send each copy round the network once more.
    bool takes_some = routes_.covers_some(r.off);
    bool all_removed = routes_.process_off(r, from_us);
    routes_changed = true;
    if (all_removed && !takes_some && !from_us) {
        print_info("No route to " + r.off.to_string() + " here, loss not passed on");
        return;
    }
    if (!all_removed && from_us)
        throw Ex_Fail("do_off", "Something wrong, self-generated OFF didn't kill all", "");
    addr way;
    if (all_removed || !remaining_way(r.off, way)) {
        broadcast_loss(r);
        return;
    }
    // Our only way there runs through the reporter: an answer would make the
    // two nodes route the address to each other.
    if (way == r.from) {
        print_info("Our route to " + r.off.to_string() + " goes through " + r.from.to_string() +
                   ", no answer sent");
        return;
    }
    links_.send_rip_to_link(fallback_answer(r), sender, true);
}

// The next hop of the route that still serves the lost address. A loss of a
// pattern may keep only narrower routes, none of which covers the pattern:
// then there is no way to offer and the loss is passed on like a full one
// (the narrower routes go out again with the next announcements).
bool rip_intake::remaining_way(const addr& lost, addr& way) const {
    try {
        way = routes_.find_route(lost, false);
        return true;
    } catch (const Ex_EOF&) {
        print_info("No kept route covers " + lost.to_string());
        return false;
    }
}

void rip_intake::broadcast_loss(rip& r) {
    add_this_node(r);
    print_info("Broadcasting off for " + r.off.to_string());
    links_.foreach(r, true);
}
