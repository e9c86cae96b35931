// RIF intake: the directory scan and the decision between receiving and
// relaying; see rif_scan.h.
#include "rif/rif_scan.h"

#include "text/exceptions.h"
#include "core/filer.h"
#include "core/output.h"
#include "core/run_state.h"

void scan_rifs(const rif_node& node, const string& dir) {
    filer found(dir, "rif*.ri?");
    for (; found.valid(); found.next()) {
        string file = dir + "/" + found.name();
        print_debug("Looking at: " + file);
        try {
            process_rif(node, file);
        } catch (const General_Ex& e) {
            print_exception(e);
        }
        if (stop_requested) {
            print_error("Vask execution shut down by signal or ^C, unprocessed rifs left.");
            break;
        }
    }
}

// A route that leads back to this node makes the RIF ours even though its
// destination is another address.
void process_rif(const rif_node& node, const string& file) {
    rif r;
    r.load(file, node.self);
    if (!our_aka_matches(r.to)) {
        addr next_hop = node.routes.find_route(r.to, true);
        if (!our_aka_matches(next_hop)) {
            relay_rif(node, file, r, next_hop);
            return;
        }
    }
    print_info("Got rif for us");
    do_one_rif(file, r);
}
