// RIP intake: finding "rip*.rip" files in a directory, reading each one,
// checking it is addressed to this node and handing it to its handler. A
// file is deleted only when its whole handling succeeded and what it led to
// is on disk (a checkpoint), so a run killed at any moment loses no RIP.
#include "routing/rip_intake.h"

#include <cerrno>

#include "addr/addr.h"
#include "core/filer.h"
#include "core/output.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

const char* const ignore_line = "Successfully ignored due to stupidity of this VASK version";

bool is_pattern(const addr& a) {
    return a.zone == -1 || a.net == -1 || a.node == -1 || a.point == -1 ||
           a.domain == wildcard_domain();
}

// PATH and SEENBY of a link's RIP name the nodes it passed, never patterns:
// a wildcard there would make every route count as seen. (This node's own
// announcements may keep links out with patterns in their seen-by list.)
void check_plain_path(const rip& r, const string& path) {
    for (const std::vector<addr>* list : {&r.path, &r.seenby})
        for (const addr& a : *list)
            if (is_pattern(a)) throw Ex_Arg("do_one_rip", "Wildcard in PATH or SEENBY", path);
}

void acknowledge(const char* what, const rip& r) {
    print_notice(what + r.from.to_string());
    print_info(ignore_line);
}

}  // namespace

// A RIP handled in this pass is passed over until its deletion has ended.
void rip_intake::scan_rips(const string& dir, rip_origin origin) {
    for_each_file_guarded(
        dir, "rip*.rip", "Vask execution shut down by signal or ^C, unprocessed rips left.",
        [&](const string& path) {
            if (handled_names_.count(path.c_str())) return;
            print_debug("Looking at: " + path);
            do_one_rip(path, origin);
            handled_.push_back(path);
            handled_names_.insert(path.c_str());
        },
        [](const General_Ex& e, const string&) { print_exception(e); });
    if (scans_until_safety_save_-- <= 0) {
        scans_until_safety_save_ = scans_between_safety_saves;
        print_debug("  Saving database for safety reasons");
        checkpoint();
    }
}

void rip_intake::checkpoint() {
    if (checkpoint_)
        checkpoint_();
    else
        routes_.save();
    delete_handled();
}

void rip_intake::delete_handled() {
    finish_deleting();
    deleting_.swap(handled_);
    std::vector<std::string> names;
    names.reserve(deleting_.size());
    for (const string& path : deleting_) names.push_back(path.c_str());
    removal_.start(std::move(names));
}

void rip_intake::finish_deleting() {
    const std::vector<int> errors = removal_.wait();
    for (std::size_t i = 0; i < errors.size(); ++i)
        if (errors[i] != 0 && errors[i] != ENOENT) print_error("Error deleting " + deleting_[i]);
    for (const string& path : deleting_) handled_names_.erase(path.c_str());
    deleting_.clear();
}

void rip_intake::do_one_rip(const string& path, rip_origin origin) {
    rip r;
    r.load(path);
    if (!our_aka_matches(r.to))
        throw Ex_Arg("do_one_rip", "The rip is not for us", r.to.to_string());
    // RIPs this node makes never come through the inbound: one that claims
    // to would pass every check made on links' RIPs.
    if (origin == rip_origin::network && our_aka_matches(r.from))
        throw Ex_Arg("do_one_rip", "The rip from our own address came from outside",
                     r.from.to_string());
    if (origin == rip_origin::network) check_plain_path(r, path);
    switch (r.type) {
        case RIP_AD: do_ad(path, r); break;
        case RIP_HI: acknowledge("Got HI from ", r); break;
        case RIP_HACK: acknowledge("Got HI ACK from ", r); break;
        case RIP_RRQ: acknowledge("Got RRQ from ", r); break;
        case RIP_RACK: acknowledge("Got RRQ ACK from ", r); break;
        case RIP_OFF: do_off(r); break;
        case RIP_PING:
            print_notice("Got PING from " + r.from.to_string());
            links_.got_ping(r);
            break;
        case RIP_SEARCH: acknowledge("Got SEARCH from ", r); break;
        default: throw Ex_Arg("do_one_rip", "Don't know how to chew this type of rip", path);
    }
}
