// The run: lock, links, route base, command words in order, then the
// processing pass unless only commands were asked for.
#include "app/vask_app.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "addr/addr.h"
#include "app/command_words.h"
#include "app/lock.h"
#include "app/route_query.h"
#include "core/config.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/run_state.h"
#include "links/deliver.h"
#include "links/pending.h"
#include "links/ping.h"
#include "links/rip_for_link.h"
#include "port/clock.h"
#include "port/durable.h"
#include "port/files.h"
#include "port/process.h"
#include "rif/mail_packer.h"
#include "rif/receipts.h"
#include "rif/rif_scan.h"
#include "rif/send_file.h"
#include "routing/new_links.h"
#include "store/announce.h"
#include "store/route_file.h"
#include "store/route_file_record.h"
#include "store/routes_changed.h"
#include "text/exceptions.h"

namespace {

// Calls step; a General_Ex is written as the error line headline and the
// exception, and bits are OR-ed into the exit code.
template <typename Step>
void guarded(const char* headline, int bits, Step step) {
    try {
        step();
    } catch (const General_Ex& e) {
        if (headline) print_error(headline);
        print_exception(e);
        exit_code |= bits;
    }
}

}  // namespace

namespace {

// Made before a changed route base is saved and removed once the route files
// are written from it: a run killed in between leaves the writing to the
// next one.
string routes_changed_mark() { return home_files::path(home_files::routes_changed); }

// The settings the route file was last written with (route_file_record.h).
string route_settings_record() { return home_files::path(home_files::route_settings); }

}  // namespace

VaskApp::VaskApp() {
    intake.set_checkpoint([this] { checkpoint(); });
    pending_attachments::use(&attachments);
    receipts::use(&receipt_book);
}

VaskApp::~VaskApp() {
    pending_attachments::use(nullptr);
    receipts::use(nullptr);
}

// The RIPs passed on leave before the base that knows their routes is
// written, and both are on disk before the RIPs that brought them are
// deleted: a kill at any point leaves those RIPs to be handled again. The
// bundles are promised before they are made; once they and their
// attachments are on disk, the promises kept are dropped from the journal,
// so a later kill does not attach them again.
void VaskApp::checkpoint() {
    rip_bundles.send();
    save_route_base();
    throw_if_errno(port::sync_file_system(cfg.DIR.c_str()), "checkpoint", "Can't sync " + cfg.DIR);
    pending_attachments::settle();
}

// A base saved with changes has its route files still to be written: the
// processing pass writes them, or else the next one. A base that is as its
// file is not written again.
void VaskApp::save_route_base() {
    if (!route_base.changed()) return;
    if (routes_changed) port::create_or_truncate(routes_changed_mark().c_str());
    route_base.save();
}

void report_fatal(const std::function<void()>& step) {
    try {
        step();
    } catch (const General_Ex& e) {
        print_exception(e);
        print_fatal("Unhandled exception, VASK stopped.");
        exit_code |= exit_fatal;
    }
}

// send [-kill|-k] <file> <address>. Another option is refused: a mistyped
// -kill must not send the file as a copy (nor a mistyped option delete it).
void VaskApp::do_send(const command& c) {
    const string& file = c.arguments[0];
    const string name = lower(c.option);
    bool kill = name == "-kill" || name == "-k";
    guarded("Send failed", exit_command_failed, [&] {
        if (!c.option.empty() && !kill) throw Ex_Arg("send", "Unknown option " + c.option, file);
        send_command(file, c.arguments[1], kill);
    });
}

void VaskApp::do_route(const command& c) {
    guarded("Route failed", exit_command_failed, [&] {
        if (!show_route(route_base, records, addr(c.arguments[0])))
            exit_code |= exit_command_failed;
    });
}

// routes [--json]: the table, then the route files written from the base.
void VaskApp::do_routes(const command& c) {
    guarded("Routes failed", exit_command_failed, [&] {
        show_routes(route_base, !c.arguments.empty());
        write_route_files();
    });
}

// The commands in the order given; one that lacks its arguments ends them.
void VaskApp::carry_out(const std::vector<command>& commands) {
    for (const command& c : commands) {
        if (!c.complete) {
            print_error(missing_arguments_line(c.what));
            exit_code |= exit_command_arguments;
            return;
        }
        switch (c.what) {
            case command::word::send: do_send(c); break;
            case command::word::off:
                guarded("Off failed", exit_command_failed, [&] { off_command(c.arguments[0]); });
                break;
            case command::word::route: do_route(c); break;
            case command::word::routes: do_routes(c); break;
            case command::word::help: print_help(); break;
            case command::word::version: print_version(); break;
            case command::word::unknown:
                print_warning("Unknown word " + c.arguments[0] + " ignored");
                break;
        }
    }
}

void VaskApp::run(int argc, char** argv) {
    run_lock.emplace(home_files::lock);
    print_notice("Vask - FTN Automatic Routing System, Version 28");
    if (stop_requested) return;
    while (!run_lock->is_locked()) {
        print_notice("Other VASK works on this machine, sleeping...");
        port::sleep_seconds(30);
        run_lock->lock();
        if (stop_requested) return;
    }

    pending_attachments::open(cfg.DIR);
    receipts::open(cfg.DIR);
    guarded(nullptr, 0, [] {
        remove_unfinished_rifs();
        remove_unfinished_bundles();
    });
    msgids.open_or_rebuild(home_files::path(home_files::msgid_base), -1, -1);
    ensure_loaded();
    if (stop_requested) return;
    guarded(nullptr, 0, [&] { route_base.load(); });
    if (port::exists(routes_changed_mark().c_str())) routes_changed = true;
    if (stop_requested) return;
    pending_attachments::deliver_left_over(deliver);

    run_request request = read_words(command_line_words(argc, argv));
    carry_out(request.commands);
    if (request.default_scan || request.scan) {
        guarded("Main processor failed", exit_processing,
                [&] { do_scan(request.announce_now, request.ping_now); });
        guarded("Mail packer failed", exit_mail_packer, [&] { pack_all_mail(); });
    }
}

void VaskApp::pack_all_mail() {
    if (!cfg.VASKMAIL.empty()) pack_mail(rif_context(), cfg.VASKMAIL);
    if (!cfg.PACKVASKMAIL.empty()) pack_mail(rif_context(), cfg.PACKVASKMAIL);
}

rif_node VaskApp::rif_context() const { return rif_node{route_base, main_address, deliver}; }

void VaskApp::send_command(const string& file, const string& address_text, bool kill) {
    addr to(address_text);
    if (!send_file(command_line_file_name(file), to, kill, RIF_FILE, "", rif_context()))
        exit_code |= exit_command_failed;
}

// The one end of a run, also of a failed one: pending bundles leave, the
// route base is written back when it was loaded, and last the link base; the
// lock is released after them and after the handled RIPs are gone, so no
// second instance sees the bases half written or takes those RIPs again.
// Each failure ends up like one that leaves the run.
void VaskApp::finish() {
    report_fatal([&] { rip_bundles.send(); });
    report_fatal([&] {
        pending_attachments::settle();
        receipts::settle();
    });
    report_fatal([&] {
        if (route_base.loaded()) save_route_base();
    });
    report_fatal([&] {
        if (loaded) save_base();
    });
    intake.finish_deleting();
    run_lock.reset();
}

// Without ZIPCMD a RIP goes straight into its link's bundle; no file of its
// own is written. Only its head is made for each link.
void VaskApp::send_rip_to_link(const rip& r, const vask::link& l, bool check) {
    if (check && refused_by_link(r, l)) return;
    if (!cfg.ZIPCMD_set) {
        rip_bundles.add_text(head_for_link(r, l), r.tail_text(), l.address);
        return;
    }
    string name = write_rip_for_link(r, l, false);
    if (!name.empty()) rip_bundles.add(name, l.address);
}

// A route loss made here is handled as if it had come from a link. A loss
// that takes in one of the node's own addresses is refused: passed on, it
// would take this node's routes out of every route base of the network. A
// loss of nothing stored is not passed on.
void VaskApp::off_command(const string& address_text) {
    addr lost(address_text);
    for (const addr& own : own_addresses)
        if (matches(lost, own))
            throw Ex_Arg("off_command", lost.to_string() + " takes in this node's own address",
                         own.to_string());
    if (!route_base.covers_some(lost)) {
        print_warning("No stored route matches " + lost.to_string() + ", no loss reported");
        return;
    }
    print_notice("Processing route loss for " + lost.to_string());
    rip loss = rip_from_this_node(RIP_OFF);
    loss.off = lost;
    add_this_node_to_path(loss);
    intake.do_off(loss);
}

// RIPs, then bundles (which scan what they unpack), then RIPs that arrived
// meanwhile.
void VaskApp::scan_directory(const string& dir, rip_origin origin) {
    intake.scan_rips(dir, origin);
    if (stop_requested) return;
    intake.take_bundles(dir, origin);
    if (stop_requested) return;
    intake.scan_rips(dir, origin);
}

// A failed ping cycle is stamped all the same, so that it does not come
// back at once.
void VaskApp::announce_and_ping(bool announce_now, bool ping_now) {
    guarded(nullptr, 0, [&] {
        if (announce_now || announce_due()) announced_at_ = announce();
    });
    if (stop_requested) return;
    guarded(nullptr, 0, [&] {
        if (ping_now || ping_due()) {
            pinged_at_ = port::now();
            ping();
        }
    });
}

// Called after the checkpoint at the end of the pass: the PINGs have left,
// and so have the announcements, or their files wait in DIR for the next run.
void VaskApp::mark_stamps() {
    if (announced_at_) guarded(nullptr, 0, [&] { mark_announce(*announced_at_); });
    if (pinged_at_) guarded(nullptr, 0, [&] { mark_ping(*pinged_at_); });
    announced_at_.reset();
    pinged_at_.reset();
}

void VaskApp::do_scan(bool announce_now, bool ping_now) {
    const std::time_t started = port::now();
    announce_and_ping(announce_now, ping_now);
    if (stop_requested) return;
    string inbound = cfg.INBOUND;
    if (!inbound.empty()) scan_directory(inbound, rip_origin::network);
    if (!stop_requested) scan_directory(cfg.DIR, rip_origin::local);
    if (!stop_requested) guarded(nullptr, 0, [&] { greet_new_links(*this, route_base, started); });
    intake.checkpoint();
    mark_stamps();
    if (routes_changed && cfg.PROCESSEDFLAG_set &&
        port::create_or_truncate(cfg.PROCESSEDFLAG.c_str()) != 0)
        print_error("Can't create flag file " + cfg.PROCESSEDFLAG);
    if (routes_changed || route_file_outdated(route_settings_record())) write_route_files();
    if (!stop_requested) guarded(nullptr, 0, [&] { retry_held_rifs(rif_context()); });
    if (!inbound.empty()) scan_rifs(rif_context(), inbound);
    if (!stop_requested) scan_rifs(rif_context(), cfg.DIR);
}

// A failure leaves the marks, and the writing, to the next pass.
void VaskApp::write_route_files() {
    suck_in(route_base);
    record_route_file_settings(route_settings_record());
    port::remove_file(routes_changed_mark().c_str());
    routes_changed = false;  // the route files are up to date now
}
