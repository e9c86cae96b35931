// The mail packer; see mail_packer.h.
#include "rif/mail_packer.h"

#include <cstdint>
#include <optional>

#include "addr/addr.h"
#include "core/filer.h"
#include "core/output.h"
#include "port/files.h"
#include "rif/msg_address.h"
#include "rif/msg_edit.h"
#include "rif/msg_header.h"
#include "rif/rif.h"
#include "rif/send_file.h"
#include "text/exceptions.h"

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
    if (resolved.empty())
        throw Ex_Fail("pack_msg", "Can't make an absolute name of " + name, message);
    return resolved;
}

// The file a file-attach message names in its subject, checked before
// anything is sent: the subject comes with the message and may name nothing
// usable, and a file that cannot be read would leave the message sent
// without it.
string attached_file(const string& subject, const string& message) {
    if (subject.length() >= static_cast<int>(msg_layout::subject_size))
        throw Ex_Fail("pack_msg", "Subject of *.msg header has no terminating zero", message);
    if (holds_control(subject))
        throw Ex_Fail("pack_msg", "Unusable attached file name: " + controls_masked(subject),
                      message);
    string name = subject;
    name.strip_ws();
    if (name.empty()) throw Ex_Fail("pack_msg", "No attached file named in the subject", message);
    string resolved = absolute_name(name, message);
    const string why = why_unreadable(resolved);
    if (!why.empty())
        throw Ex_Fail("pack_msg", "Can't read attached file " + resolved + ": " + why, message);
    return resolved;
}

// The attached file's RIF, made (not yet handed over) before the message
// leaves.
outgoing_rif attachment_rif(const string& attachment, const addr& to, const rif_node& node) {
    try {
        return make_outgoing_rif(attachment, to, RIF_FILE, "ATT", node);
    } catch (General_Ex& e) {
        e.what = e.what + " for attached file " + attachment;
        throw;
    }
}

// Sends the message as a mail RIF and, when it has one, its attached file as
// a file RIF. The attachment's RIF is made first, so a file that cannot be
// copied leaves nothing sent; when the message then fails, its attachment's
// RIF goes again with it.
void send_message(const string& message, const string& attachment, const addr& to,
                  uint16_t attribute, const rif_node& node) {
    std::optional<outgoing_rif> attached;
    if (!attachment.empty()) attached = attachment_rif(attachment, to, node);
    try {
        send_file(message, to, false, RIF_MAIL, flag_text(attribute), node);
    } catch (const General_Ex&) {
        if (attached) port::remove_file(attached->file.c_str());
        throw;
    }
    if (attached) hand_over(*attached, node);
}

// The first hop towards `to`. A missing route is reported with the
// destination and the message that waits for it.
addr first_hop(const rif_node& node, const addr& to, const string& message) {
    try {
        return node.routes.find_route(to, true);
    } catch (Ex_EOF& e) {
        e.extra = e.extra + " for " + to.to_string() + ", message " + message;
        throw;
    }
}

}  // namespace

void pack_mail(const rif_node& node, const string& dir) {
    print_notice("Packing mail in " + dir);
    for_each_file_guarded(dir, "*.msg", "Vask execution shut down by signal or ^C",
                          [&](const string& message) { pack_msg(node, message); });
}

void pack_msg(const rif_node& node, const string& file) {
    addr from, to;
    string subject;
    uint16_t attribute = 0;
    get_mail_addr(file, from, to, subject, attribute);
    if (attribute & (msg_attr::sent | msg_attr::orphan)) return;
    if (our_aka_matches(to)) return;
    addr next_hop = first_hop(node, to, file);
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

    print_info("Message from " + from.to_string() + " to " + to.to_string());
    // The message goes (or is marked) only once its attached file is sent
    // too: a run killed between the two sends both again.
    send_message(message, attachment, to, attribute, node);
    if (attribute & msg_attr::kill_sent)
        throw_if_errno(port::remove_file(message.c_str()), "pack_msg", "Can't delete " + message);
    else
        msg_mark_sent(message);
}
