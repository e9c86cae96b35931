// RIP intake: what the node does with incoming RIPs. It finds them in a
// directory (loose or in bundles), reads each one, and hands advertisements,
// route losses and pings to their handlers. Its dependencies are explicit:
// the link set (who is a link, their IN rules, and the sending of RIPs to
// them through its send_rip_to_link), the route base and the approval lists.
//
// Its code: rip_intake.cpp (the scan, dispatch, checkpoints and deletion of
// handled RIPs), advertisement.cpp (do_ad), route_loss.cpp (do_off and the
// answers to a loss), bundle_intake.cpp (take_bundles).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "links/links.h"
#include "port/files.h"
#include "routing/approve.h"
#include "store/base.h"
#include "store/rip.h"
#include "text/string.h"

// Where RIPs were found: the inbound holds what links sent; the home
// directory what this node's own tools made. Only a RIP of local origin may
// speak for this node (a sender that is one of our addresses).
enum class rip_origin { network, local };

class rip_intake {
public:
    rip_intake(links& link_set, base& routes, approve& approvals)
        : links_(link_set), routes_(routes), approvals_(approvals) {}

    // Every "rip*.rip" of dir, one file at a time. A file whose handling
    // succeeded joins the handled files, which stay on disk (and are passed
    // over by later scans) until the next checkpoint; one that failed stays
    // for the next run. Every 21st scan of this intake ends in a checkpoint.
    void scan_rips(const string& dir, rip_origin origin);
    // What the node must have on disk before the RIPs it handled may go:
    // the RIPs it passes on, then the route base. By default only the base
    // is saved. A checkpoint ends with delete_handled().
    void set_checkpoint(std::function<void()> step) { checkpoint_ = std::move(step); }
    void checkpoint();
    // Starts deleting the handled files, which later scans still pass over,
    // while the run goes on (the deletions mostly wait for the disk); a kill
    // before they are gone leaves them to the next run, which handles them
    // again. A deletion started before is finished first.
    void delete_handled();
    // Waits until the handled files are deleted and reports those that could
    // not be. The run calls it before it lets its lock go.
    void finish_deleting();
    // Reads and dispatches one RIP file; throws on failure.
    void do_one_rip(const string& path, rip_origin origin);
    // An advertisement: checked, stored when it is better, passed on.
    void do_ad(const string& path, rip& r);
    // A route loss: the covered routes removed, then the loss passed on or
    // the reporter answered with a route that avoids it.
    void do_off(rip& r);
    // RIP bundles "*.riz" of dir: each unpacked, its members moved into dir
    // under free names, and the RIPs of dir processed at once.
    void take_bundles(const string& dir, rip_origin origin);

private:
    bool remaining_way(const addr& lost, addr& way) const;
    void broadcast_loss(rip& r);

    // The base is saved after every 21st scan, since bundle intake may scan
    // many times in one run.
    static const int scans_between_safety_saves = 20;
    int scans_until_safety_save_ = scans_between_safety_saves;

    links& links_;
    base& routes_;
    approve& approvals_;
    std::function<void()> checkpoint_;
    std::vector<string> handled_;
    // Also those being deleted: until the deletion has been waited for, no
    // bundle member moves in under one of them.
    std::set<std::string> handled_names_;
    std::vector<string> deleting_;
    port::background_removal removal_;
};
