// The mail packer; see mail_packer.h.
#include "rif/mail_packer.h"

#include <cstdint>

#include "addr/addr.h"
#include "text/exceptions.h"
#include "core/filer.h"
#include "core/output.h"
#include "core/run_state.h"
#include "port/files.h"
#include "rif/msg_address.h"
#include "rif/msg_edit.h"
#include "rif/msg_header.h"
#include "rif/rif.h"
#include "rif/send_file.h"

namespace {

// The request flags a mail RIF carries, in the order its readers expect.
string flag_text(uint16_t attribute) {
    string text;
    if (attribute & msg_attr::audit_request) text += "ARQ";
    if (attribute & msg_attr::return_receipt_request) text += " RRQ";
    if (attribute & msg_attr::is_return_receipt) text += " REC";
    return text;
}

// The absolute name of a file the packer hands on. A relative name is taken
// from the current directory, which is the home directory during a run: the
// directory the packer walks is given relative to it, and so is a relative
// attached file name (not the message's own directory). Resolving here means
// the send machinery never has to guess which directory a name meant.
string absolute_name(const string& name, const string& message) {
    string resolved = port::absolute_path(name.c_str()).c_str();
    if (resolved.empty()) throw Ex_Fail("pack_msg", "Can't make an absolute name of " + name, message);
    return resolved;
}

// The file a file-attach message names in its subject, checked before
// anything is sent: the subject comes with the message and may name nothing
// usable, and a missing file would leave the message sent without it.
string attached_file(const string& subject, const string& message) {
    if (subject.length() >= static_cast<int>(msg_layout::subject_size))
        throw Ex_Fail("pack_msg", "Subject of *.msg header has no terminating zero", message);
    if (holds_control(subject))
        throw Ex_Fail("pack_msg", "Unusable attached file name: " + controls_masked(subject), message);
    string name = subject;
    name.strip_ws();
    if (name.empty()) throw Ex_Fail("pack_msg", "No attached file named in the subject", message);
    string resolved = absolute_name(name, message);
    long long size = 0;
    if (port::is_directory(resolved.c_str()) || port::file_size(resolved.c_str(), size) != 0)
        throw Ex_Fail("pack_msg", "Attached file not found: " + resolved, message);
    return resolved;
}

}  // namespace

void pack_mail(const rif_node& node, const string& dir) {
    print_notice("Packing mail in " + dir);
    filer found(dir, "*.msg");
    for (; found.valid(); found.next()) {
        try {
            pack_msg(node, dir + "/" + found.name());
        } catch (const General_Ex& e) {
            print_exception(e);
        }
        if (stop_requested) {
            print_error("Vask execution shut down by signal or ^C");
            break;
        }
    }
}

void pack_msg(const rif_node& node, const string& file) {
    addr from, to;
    string subject;
    uint16_t attribute = 0;
    get_mail_addr(file, from, to, subject, attribute);
    if (attribute & (msg_attr::sent | msg_attr::orphan)) return;
    if (our_aka_matches(to)) return;
    addr next_hop = node.routes.find_route(to, true);
    if (our_aka_matches(next_hop)) {
        print_debug("Can't deliver to " + to.to_string() + ": routed to our node");
        return;
    }
    bool attached = attribute & msg_attr::file_attached;
    // Only a message written on this node may ask for one of its files: one
    // that came from the network (received messages lose the Local bit)
    // goes on without it.
    if (attached && !(attribute & msg_attr::local)) {
        print_warning("Message " + file + " is not local, its attached file is not sent");
        attached = false;
    }
    const string attachment = attached ? attached_file(subject, file) : string();
    const string message = absolute_name(file, file);
    const bool kill = attribute & msg_attr::kill_sent;

    print_info("Message from " + from.to_string() + " to " + to.to_string());
    // The message goes (or is marked) only once its attached file is sent
    // too: a run killed between the two sends both again.
    send_file(message, to, false, RIF_MAIL, flag_text(attribute), node);
    if (attached) send_file(attachment, to, false, RIF_FILE, "ATT", node);
    if (kill)
        throw_if_errno(port::remove_file(message.c_str()), "pack_msg", "Can't delete " + message);
    else
        msg_mark_sent(message);
}
