// Passing a RIF one hop further, or holding one that goes round in a loop;
// see rif_scan.h.
#include "rif/rif_scan.h"

#include "core/config.h"
#include "core/home_files.h"
#include "core/output.h"
#include "fs/copy.h"
#include "fs/desc.h"
#include "links/pending.h"
#include "port/files.h"
#include "rif/file_names.h"
#include "text/exceptions.h"

string relay_directory() {
    string dir = home_files::path(home_files::routed);
    port::make_dir(dir.c_str());
    return dir;
}

// The name is checked before the 'P' record goes on, so a RIF that has to
// wait does not collect one more record on every run; nor does one whose
// run was killed after adding it. The attachment is promised before the
// move, so a kill between the two leaves it to the next run.
void relay_rif(const rif_node& node, const string& file, const rif& r, const addr& next_hop) {
    print_info("Got rif for " + r.to.to_string() + ": " + file + " from " + r.from.to_string() +
               ", next hop " + next_hop.to_string());
    string moved = relay_directory() + "/" + base_name(file);
    if (port::exists(moved.c_str()))
        throw Ex_Fail("relay_rif", "File " + moved + " exist, delaying RIF processing", file);
    if (r.relay_path.empty() || r.relay_path.back() != node.self) add_path_to_rif(file, node.self);
    string full = port::absolute_path(moved.c_str()).c_str();
    pending_attachments::promise(next_hop, full);
    vask_rename(file, moved);
    node.deliver_to(next_hop, moved);
    ++stats.rifs_forwarded;
    ++stats.rifs_total;
}

namespace {

string held_directory() {
    string dir = home_files::path(home_files::held);
    port::make_dir(dir.c_str());
    return dir;
}

string path_text(const rif& r) {
    string text;
    for (const addr& hop : r.relay_path) text += (text.empty() ? "" : " ") + hop.to_string();
    return text;
}

}  // namespace

void hold_rif(const string& file, const rif& r) {
    string held = free_name(held_directory(), base_name(file));
    vask_rename(file, held);
    print_error("Rif " + file + " for " + r.to.to_string() + " goes round in a loop, held as " +
                held + "; path: " + path_text(r));
    ++stats.rifs_held;
    ++stats.rifs_total;
}
