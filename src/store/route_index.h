// An index of the route base by the zone, net and node of each route's
// destination, so that the routes an address can match are found without
// walking the whole base. A route is known by its slot number, which grows
// with the order of the base; lookups give slots in that order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "addr/addr.h"

class route_index {
public:
    void add(const addr& dest, uint32_t slot);
    void remove(const addr& dest, uint32_t slot);
    void clear();
    // The slots of every route whose destination's zone, net and node each
    // equal a's or are a wildcard on either side, in ascending order: a
    // superset of the routes a pattern test can match (points and domains
    // are left to that test).
    std::vector<uint32_t> candidates(const addr& a) const;

private:
    // The routes of one zone, net and node form a chain through next_: a
    // base of many nodes with a route or two each needs no list of its own
    // for every node.
    static constexpr uint32_t none = UINT32_MAX;
    using node_map = std::unordered_map<int, uint32_t>;  // node -> first slot
    using net_map = std::unordered_map<int, node_map>;
    std::unordered_map<int, net_map> zones_;
    std::vector<uint32_t> next_;  // by slot: the next slot of its chain
};
