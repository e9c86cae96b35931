// RIF intake: the directory scan and the decision between receiving,
// relaying and holding; see rif_scan.h.
#include "rif/rif_scan.h"

#include <cstddef>
#include <vector>

#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "fs/desc.h"
#include "port/files.h"
#include "text/exceptions.h"

void scan_rifs(const rif_node& node, const string& dir) {
    for_each_file_guarded(dir, "rif*.ri?",
                          "Vask execution shut down by signal or ^C, unprocessed rifs left.",
                          [&](const string& file) {
                              print_debug("Looking at: " + file);
                              process_rif(node, file);
                          });
}

namespace {

// How often a RIF may have been sent from this node the way it would go now
// before it is taken for one that goes round in a routing loop.
const int passes_before_held = 3;

bool same_node(const addr& a, const addr& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.domain == b.domain;
}

// The passes of this node that went on to next_hop (the 'P' record after
// ours names the node that took it from us; a last record of ours counts
// too). Passes that went another way were made on routes since changed.
int passes_here(const rif& r, const addr& self, const addr& next_hop) {
    int passes = 0;
    const std::vector<addr>& path = r.relay_path;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == self && (i + 1 == path.size() || same_node(path[i + 1], next_hop)))
            ++passes;
    return passes;
}

enum class rif_way { ours, on, looping };

// Where the RIF goes from here: received, passed on to next_hop, or back
// round the loop it came by. Throws the Ex_EOF of find_route.
rif_way way_of(const rif_node& node, const rif& r, addr& next_hop) {
    if (our_aka_matches(r.to)) return rif_way::ours;
    next_hop = node.routes.find_route(r.to, true);
    if (our_aka_matches(next_hop)) return rif_way::ours;
    if (passes_here(r, node.self, next_hop) >= passes_before_held) return rif_way::looping;
    return rif_way::on;
}

}  // namespace

// A route that leads back to this node makes the RIF ours even though its
// destination is another address. The RIF's own name goes into the
// journals of receipts and attachments, so one they cannot hold is refused
// before anything is changed.
void process_rif(const rif_node& node, const string& file) {
    if (holds_control(base_name(file)))
        throw Ex_Fail("process_rif", "Unusable RIF file name", file);
    rif r;
    r.load(file, node.self);
    addr next_hop;
    switch (way_of(node, r, next_hop)) {
    case rif_way::looping:
        hold_rif(file, r);
        return;
    case rif_way::on:
        relay_rif(node, file, r, next_hop);
        return;
    case rif_way::ours:
        print_info("Got rif for us: " + file + " from " + r.from.to_string());
        do_one_rif(file, r);
    }
}

// A held RIF whose route still loops, or that has no route, waits quietly.
void retry_held_rif(const rif_node& node, const string& file) {
    rif r;
    r.load(file, node.self);
    addr next_hop;
    rif_way way;
    try {
        way = way_of(node, r, next_hop);
    } catch (const Ex_EOF&) {
        return;
    }
    if (way == rif_way::looping) return;
    print_info("Held rif " + file + " for " + r.to.to_string() + " goes on: its route changed");
    if (way == rif_way::on)
        relay_rif(node, file, r, next_hop);
    else
        do_one_rif(file, r);
}

void retry_held_rifs(const rif_node& node) {
    const string dir = home_files::path(home_files::held);
    if (!port::exists(dir.c_str())) return;
    for_each_file_guarded(dir, "rif*.ri?",
                          "Vask execution shut down by signal or ^C, held rifs left.",
                          [&](const string& file) { retry_held_rif(node, file); });
}
