// The host-routing test; see host_routing.h.
#include "routing/host_routing.h"

#include "core/output.h"

bool host_routing_ok(const addr& creator, const addr& ad) {
    print_debug("Testing for host (" + creator.to_string() + ") routing for net " + ad.to_string());
    bool creator_is_host = creator.node == 0 && creator.point == 0;
    bool ad_is_whole_net = ad.node == -1 && (ad.point == 0 || ad.point == -1);
    bool same_net = ad.zone == creator.zone && ad.net == creator.net && ad.domain == creator.domain;
    if (!(creator_is_host && ad_is_whole_net && same_net)) return false;
    print_debug("Host routing correct");
    return true;
}
