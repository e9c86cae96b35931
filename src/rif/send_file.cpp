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

}  // namespace

void send_file(const string& file, const addr& to, bool kill, unsigned char type,
               const string& flags, const rif_node& node) {
    string resolved = port::absolute_path(file.c_str()).c_str();
    if (resolved.empty()) throw Ex_Fail("send_file", "Can't make an absolute name", file);
    addr first_hop = node.routes.find_route(to, true);
    string dir = relay_directory();
    rif r;
    r.type = type;
    r.from = node.self;
    r.to = to;
    r.flags = flags;
    r.description = description_of(resolved);
    string created;
    r.create_in_dir(dir, created, resolved, false, node.self);
    node.deliver_to(first_hop, created);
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
