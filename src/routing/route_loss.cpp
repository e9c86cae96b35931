// Route loss handling: removing the routes an OFF RIP covers, then passing
// the loss on, or, when another route remains, answering the reporting link
// with an old advertisement of that route as a fall-back.
#include <ctime>

#include "addr/addr.h"
#include "app/config.h"
#include "app/exceptions.h"
#include "app/output.h"
#include "app/vask_app.h"
#include "routing/relay.h"
#include "store/routes_changed.h"

namespace {

// Thirty days: the answer is taken only by a link with nothing better.
const long fallback_age = 2592000;

rip fallback_answer(const rip& loss) {
    rip answer;
    answer.type = RIP_AD;
    answer.ad = loss.off;
    answer.from = main_address;
    answer.to = loss.from;
    answer.creator = main_address;
    answer.hops = 0;
    answer.set_created(std::time(nullptr));
    answer.age_by(fallback_age);
    add_flag(answer.minus_flags, "RES");
    add_flag(answer.minus_flags, "NA");
    answer.path.push_back(main_address);
    for (const addr& own : cfg.own_addresses) answer.seenby.push_back(own);
    return answer;
}

}  // namespace

void VaskApp::do_off(rip& r) {
    print_notice("Got routing loss for " + r.off.to_string() + " from " + r.from.to_string());
    bool from_us = our_aka_matches(r.from);
    vask::link sender;
    if (!from_us && !check_in(r, sender)) {
        print_info("rip is filtered out");
        ++stats.rips_filtered;
        return;
    }
    bool all_removed = route_base.process_off(r, from_us);
    routes_changed = true;
    if (all_removed) {
        add_this_node(r);
        print_info("Broadcasting off for " + r.off.to_string());
        foreach(r, true);
        return;
    }
    if (from_us)
        throw Ex_Fail("do_off", "Something wrong, self-generated OFF didn't kill all", "");
    try {
        route_base.find_route(r.off, false);
    } catch (const General_Ex& e) {
        print_exception(e);
        throw Ex_Fail("do_off", "Can't find route though db reported we have one.",
                      r.off.to_string());
    }
    send_rip_to_link(fallback_answer(r), sender, true);
}
