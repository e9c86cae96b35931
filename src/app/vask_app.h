// The application object: owns everything one run works with and carries
// out the command words, the processing pass and the clean-up.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/command_words.h"
#include "app/lock.h"
#include "core/journal.h"
#include "links/link.h"
#include "links/links.h"
#include "links/outgoing_bundles.h"
#include "rif/msgid_base.h"
#include "rif/receipts.h"
#include "rif/rif_node.h"
#include "routing/approve.h"
#include "routing/rip_intake.h"
#include "store/base.h"
#include "store/rip.h"
#include "text/string.h"

class VaskApp : public links {
public:
    // The RIP intake's checkpoint sends the bundles and saves the route base
    // before the handled RIPs go. The run's journals of attachments and
    // receipts are in use while the application lives.
    VaskApp();
    ~VaskApp();
    VaskApp(const VaskApp&) = delete;
    VaskApp& operator=(const VaskApp&) = delete;

    void run(int argc, char** argv);
    // The end of a run: flushes the bundles, writes the route base and the
    // link base back, and only then lets the lock go.
    void finish();
    void do_scan(bool announce_now, bool ping_now);
    void off_command(const string& address_text);

    // Writes r for l into DIR/out unless refused and adds the file to l's
    // bundle, which leaves when the bundles are flushed.
    void send_rip_to_link(const rip& r, const vask::link& l, bool check) override;

    journal attachments;          // "Attach.Pnd"
    receipts::book receipt_book;  // "Receive.Pnd"
    zip_list rip_bundles;
    base route_base;
    approve approvals;
    rip_intake intake{*this, route_base, approvals};
    msgid_base msgids;

private:
    // Held from the first successful attempt until finish() is done.
    std::optional<ilock> run_lock;

    void carry_out(const std::vector<command>& commands);
    void do_send(const command& c);
    void do_route(const command& c);
    void do_routes(const command& c);
    // Writes the route files from the base, records what they were written
    // with and clears the mark of routes changed.
    void write_route_files();
    void send_command(const string& file, const string& address_text, bool kill);
    void pack_all_mail();
    // What routed files and mail use of this node: its route base, its main
    // address and the mailer.
    rif_node rif_context() const;
    void scan_directory(const string& dir, rip_origin origin);
    void checkpoint();
    void save_route_base();
    // The announcement and the ping cycle when due. Their time stamps are
    // written by mark_stamps() once the RIPs they made have left: a run
    // killed before that announces and pings again.
    void announce_and_ping(bool announce_now, bool ping_now);
    void mark_stamps();
    std::optional<std::time_t> announced_at_, pinged_at_;
};

// Runs step; a General_Ex from it ends up as an error line, "Unhandled
// exception, VASK stopped." and the fatal exit bit.
void report_fatal(const std::function<void()>& step);
