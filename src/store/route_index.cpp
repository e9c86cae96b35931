// The route base's index; see route_index.h.
#include "store/route_index.h"

#include <algorithm>

namespace {

// Calls fn with every entry of map whose key can match number: all of them
// for a wildcard, otherwise the number itself and the wildcard.
template <typename Map, typename Fn>
void for_matching_keys(const Map& map, int number, Fn fn) {
    // Returning here keeps a wildcard lookup from also running the loop below, which would visit
    // the -1 entry twice.
    if (number == -1) {
        for (const auto& entry : map) fn(entry.second);
        return;
    }
    for (int key : {number, -1}) {
        auto found = map.find(key);
        if (found != map.end()) fn(found->second);
    }
}

}  // namespace

// Puts the slot at the head of its destination's chain: adding 4, then 7, leaves 7 as first and
// next_[7] = 4. A slot must not be added twice, or its chain could loop.
void route_index::add(const addr& dest, uint32_t slot) {
    if (next_.size() <= slot) next_.resize(slot + 1, none);
    auto [first, fresh] = zones_[dest.zone][dest.net].try_emplace(dest.node, slot);
    if (!fresh) {
        next_[slot] = first->second;
        first->second = slot;
    }
}

void route_index::remove(const addr& dest, uint32_t slot) {
    auto zone = zones_.find(dest.zone);
    if (zone == zones_.end()) return;
    auto net = zone->second.find(dest.net);
    if (net == zone->second.end()) return;
    auto node = net->second.find(dest.node);
    if (node == net->second.end()) return;
    // The link is either the map's head or an element of next_, so unlinking works alike at both.
    uint32_t* link = &node->second;
    while (*link != none && *link != slot) link = &next_[*link];
    if (*link == none) return;
    *link = next_[slot];
    // Needed because add leaves next_ untouched when a slot starts a new chain.
    next_[slot] = none;
    if (node->second != none) return;
    net->second.erase(node);
    if (!net->second.empty()) return;
    zone->second.erase(net);
    if (zone->second.empty()) zones_.erase(zone);
}

void route_index::clear() {
    zones_.clear();
    next_.clear();
}

// A concrete address tries at most eight chains, two keys per level.
std::vector<uint32_t> route_index::candidates(const addr& a) const {
    std::vector<uint32_t> found;
    for_matching_keys(zones_, a.zone, [&](const net_map& nets) {
        for_matching_keys(nets, a.net, [&](const node_map& nodes) {
            for_matching_keys(nodes, a.node, [&](uint32_t first) {
                for (uint32_t slot = first; slot != none; slot = next_[slot]) found.push_back(slot);
            });
        });
    });
    // Chains run newest first and the maps have no order, so sorting restores the base's order.
    std::sort(found.begin(), found.end());
    return found;
}
