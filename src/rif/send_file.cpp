// Sending a local file as a RIF; see send_file.h.
#include "rif/send_file.h"

#include <string>

#include "text/exceptions.h"
#include "core/output.h"
#include "fs/desc.h"
#include "port/files.h"
#include "rif/rif.h"
#include "text/path.h"

namespace {

// The description is a courtesy: a missing list or entry leaves it empty.
string description_of(const string& file) {
    try {
        return get_desc(file);
    } catch (const General_Ex&) {
        return string();
    }
}

// The absolute name of a file to send; Ex_Fail when there is none.
string resolved_name(const string& file) {
    string resolved = port::absolute_path(file.c_str()).c_str();
    if (resolved.empty()) throw Ex_Fail("send_file", "Can't make an absolute name", file);
    return resolved;
}

}  // namespace

outgoing_rif make_outgoing_rif(const string& file, const addr& to, unsigned char type,
                               const string& flags, const rif_node& node) {
    string resolved = resolved_name(file);
    outgoing_rif made{node.routes.find_route(to, true), string()};
    rif r;
    r.type = type;
    r.from = node.self;
    r.to = to;
    r.flags = flags;
    r.description = description_of(resolved);
    r.create_in_dir(relay_directory(), made.file, resolved, false, node.self);
    return made;
}

void hand_over(const outgoing_rif& made, const rif_node& node) {
    node.deliver_to(made.first_hop, made.file);
}

void send_file(const string& file, const addr& to, bool kill, unsigned char type,
               const string& flags, const rif_node& node) {
    string resolved = resolved_name(file);
    hand_over(make_outgoing_rif(resolved, to, type, flags, node), node);
    if (kill)
        throw_if_errno(port::remove_file(resolved.c_str()), "send_file", "Can't delete " + resolved);
}

string command_line_file_name(const string& word) {
    bool absolute = word[0] == '/' || word[0] == '\\';
    std::string from_start = absolute ? std::string(word.c_str())
                                      : std::string(start_directory.c_str()) + "/" + word.c_str();
    string resolved = port::absolute_path(from_start).c_str();
    print_debug("make_relative_to_start_dir( " + word + " ) == " + resolved);
    return resolved;
}
