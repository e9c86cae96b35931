// Sending a local file as a RIF; see send_file.h.
#include "rif/send_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "fs/desc.h"
#include "links/pending.h"
#include "port/files.h"
#include "rif/file_names.h"
#include "rif/rif.h"
#include "text/exceptions.h"
#include "text/path.h"

namespace {

// A RIF is made under a scratch name and takes a RIF name only once it is
// whole: nothing attaches a scratch file.
const char* const scratch_pattern = "/rif?????.new";

// The description is a courtesy: a missing list or entry leaves it empty.
string description_of(const string& file) {
    try {
        return get_desc(file);
    } catch (const General_Ex&) {
        return string();
    }
}

// What can never arrive is refused before anything is written: a name the
// receiving node refuses (a message travels without its name), and a
// destination this node would keep (its own addresses, or one whose route
// leads back here).
addr first_hop_for(const string& file, const addr& to, unsigned char type, const rif_node& node) {
    if (type != RIF_MAIL && !usable_file_name(base_name(file)))
        throw Ex_Arg("send_file", "Unusable file name: " + controls_masked(base_name(file)), file);
    if (our_aka_matches(to))
        throw Ex_Arg("send_file", "Can't send to this node's own address", to.to_string());
    addr hop = node.routes.find_route(to, true);
    if (our_aka_matches(hop))
        throw Ex_Arg("send_file", "The route to " + to.to_string() + " leads back to this node",
                     hop.to_string());
    return hop;
}

// The finished RIF is promised for its first hop before it takes its RIF
// name: a run killed after the rename leaves the attachment to the next
// run; one killed before leaves only the scratch file, and the file (or
// message) is still there to be sent again.
string promised_rif(const string& scratch, const addr& hop) {
    for (;;) {
        string name = tempFileName(relay_directory() + "/rif?????.rif");
        int promise = pending_attachments::promise(hop, port::absolute_path(name.c_str()).c_str());
        int err = port::rename_noreplace(scratch.c_str(), name.c_str());
        if (err == 0) return name;
        pending_attachments::kept(promise);  // not ours: never attach that name
        if (err != EEXIST)
            throw_if_errno(err, "send_file", "Can't rename " + scratch + " to " + name);
    }
}

// A delivery that fails leaves the promised RIF to the next run: the send
// is done, and the failure is reported.
bool delivered(const rif_node& node, const addr& hop, const string& created) {
    try {
        node.deliver_to(hop, created);
        return true;
    } catch (const General_Ex& e) {
        print_exception(e);
        print_warning("Rif " + created + " for " + hop.to_string() + " waits for the next run");
        return false;
    }
}

// The absolute name of a file to send; Ex_Fail when there is none.
string resolved_name(const string& file) {
    string resolved = port::absolute_path(file.c_str()).c_str();
    if (resolved.empty()) throw Ex_Fail("send_file", "Can't make an absolute name", file);
    return resolved;
}

}  // namespace

// Copying a FIFO or a device would wait for ever or never end: only a
// regular file is sent.
string why_unreadable(const string& file) {
    bool regular = false;
    int error = port::probe_for_reading(file.c_str(), regular);
    if (error != 0) return std::strerror(error);
    return regular ? string() : string("not a regular file");
}

outgoing_rif make_outgoing_rif(const string& file, const addr& to, unsigned char type,
                               const string& flags, const rif_node& node) {
    string resolved = resolved_name(file);
    const string why = why_unreadable(resolved);
    if (!why.empty()) throw Ex_Arg("send_file", "Can't read " + resolved + ": " + why, resolved);
    outgoing_rif made{first_hop_for(resolved, to, type, node), to, resolved, string()};
    rif r;
    r.type = type;
    r.from = node.self;
    r.to = to;
    r.flags = flags;
    r.description = description_of(resolved);
    r.create_as(relay_directory() + scratch_pattern, made.file, resolved, false, node.self);
    return made;
}

bool hand_over(const outgoing_rif& made, const rif_node& node) {
    string created;
    try {
        created = promised_rif(made.file, made.first_hop);
    } catch (const General_Ex&) {
        port::remove_file(made.file.c_str());
        throw;
    }
    print_info("Sending " + made.source + " to " + made.to.to_string() + " via " +
               made.first_hop.to_string() + " as " + created);
    bool now = delivered(node, made.first_hop, created);
    ++stats.rifs_total;
    ++stats.rifs_forwarded;
    return now;
}

bool send_file(const string& file, const addr& to, bool kill, unsigned char type,
               const string& flags, const rif_node& node) {
    string resolved = resolved_name(file);
    bool now = hand_over(make_outgoing_rif(resolved, to, type, flags, node), node);
    if (kill)
        throw_if_errno(port::remove_file(resolved.c_str()), "send_file",
                       "Can't delete " + resolved);
    return now;
}

// A node that never made a RIF has no relay directory, and gets none here.
void remove_unfinished_rifs() { remove_matching(home_files::path(home_files::routed), "rif*.new"); }

string command_line_file_name(const string& word) {
    bool absolute = word[0] == '/' || word[0] == '\\';
    std::string from_start = absolute ? std::string(word.c_str())
                                      : std::string(start_directory.c_str()) + "/" + word.c_str();
    string resolved = port::absolute_path(from_start).c_str();
    print_debug("make_relative_to_start_dir( " + word + " ) == " + resolved);
    return resolved;
}
