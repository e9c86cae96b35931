// Delivery of one file to the mailer; see deliver.h.
#include "links/deliver.h"

#include <cerrno>

#include "core/config.h"
#include "core/output.h"
#include "links/outbound.h"
#include "links/pending.h"
#include "links/rules.h"
#include "port/files.h"
#include "port/process.h"
#include "text/exceptions.h"

bool held(const addr& to) { return restriction_list{hold_rules}.decide(to, false); }

string delivery_command(const string& command_template, const string& file, const addr& to) {
    string command = command_template;
    string quoted_file = port::shell_quote(file.c_str()).c_str();
    string quoted_address = port::shell_quote(to.to_string().c_str()).c_str();
    command.insert(&quoted_file, &quoted_address);
    return command;
}

namespace {

void run_delivery_command(const string& file, const addr& to) {
    string command = delivery_command(cfg.DELIVERCOMMAND, file, to);
    int status = port::run_shell(command.c_str());
    if (status < 0) throw_if_errno(errno, "deliver", "Can't run " + command);
    if (status > 0) throw Ex_Errno::plain_number("deliver", "Can't run " + command, status);
}

}  // namespace

// A delivery is made whole or left pending: when the mailer keeps the
// node busy nothing else is done, and a later run delivers it again.
void deliver(const addr& to, const string& file) {
    string full = port::absolute_path(file.c_str()).c_str();
    if (full.empty()) throw Ex_Fail("deliver", "Can't get full path", file);
    int promise = pending_attachments::promised(to, full);
    bool hold = held(to);
    try {
        BinkAttach(full, to, hold);
    } catch (const Ex_Busy& e) {
        print_warning(e.what + ", " + full + " for " + to.to_string() + " is left pending");
        if (promise < 0) pending_attachments::promise(to, full);
        return;
    }
    HPFSAttach(full, to, hold);
    TMailAttachFAT(full, to, hold);
    TMailAttachHPFS(full, to, hold);
    if (!cfg.DELIVERCOMMAND.empty()) run_delivery_command(full, to);
    pending_attachments::kept(promise);
}
