// RIF intake: the directory scan and the decision between receiving,
// relaying and holding; see rif_scan.h.
#include "rif/rif_scan.h"

#include "core/filer.h"
#include "core/output.h"
#include "fs/desc.h"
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

// How often a RIF may have passed this node before it is taken for one
// that goes round in a routing loop.
const int passes_before_held = 3;

int passes_here(const rif& r, const addr& self) {
    int passes = 0;
    for (const addr& hop : r.relay_path)
        if (hop == self) ++passes;
    return passes;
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
    if (!our_aka_matches(r.to)) {
        addr next_hop = node.routes.find_route(r.to, true);
        if (!our_aka_matches(next_hop)) {
            if (passes_here(r, node.self) >= passes_before_held)
                hold_rif(file, r);
            else
                relay_rif(node, file, r, next_hop);
            return;
        }
    }
    print_info("Got rif for us: " + file + " from " + r.from.to_string());
    do_one_rif(file, r);
}
