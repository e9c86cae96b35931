// One RIP for one link; see rip_for_link.h.
#include "links/rip_for_link.h"

#include <cerrno>

#include "core/config.h"
#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "port/file_handle.h"
#include "port/files.h"
#include "text/exceptions.h"

bool refused_by_link(const rip& r, const vask::link& l) {
    const string to = l.address.to_string();
    if (r.type == RIP_AD && !l.out_rules.admits(r)) {
        print_info("    Will not come to " + to + " due to restriction");
        return true;
    }
    if (r.seen_by(l.address)) {
        print_info("    Will not come to " + to + " due to seenby");
        return true;
    }
    return false;
}

namespace {

// A new file in DIR/out, created at once under a free name (DIR/out made
// when the first one finds it missing).
string create_out_file(port::file_handle& file) {
    const string out = home_files::path(home_files::out);
    return first_free_name(out + "/rip?????.rip", [&](const string& candidate) {
        int err = file.open(candidate.c_str(), port::open_mode::create_new);
        if (err == ENOENT) {
            port::make_dir(out.c_str());
            err = file.open(candidate.c_str(), port::open_mode::create_new);
        }
        if (err == EEXIST) return false;
        throw_if_errno(err, "VaskApp::send_rip_to_link", "can't create " + candidate);
        return true;
    });
}

// An AD is aged by the OUT delay; FROM and TO become l's addresses.
void take_head_of_link(rip& r, const vask::link& l) {
    print_info("    Will come to " + l.address.to_string());
    if (r.type == RIP_AD) r.age_by(l.out_rules.time_plus);
    r.from = l.our_address;
    r.to = l.address;
}

}  // namespace

bool prepare_rip_for_link(rip& r, const vask::link& l, bool check) {
    if (check && refused_by_link(r, l)) return false;
    take_head_of_link(r, l);
    return true;
}

std::string head_for_link(const rip& r, const vask::link& l) {
    rip head;
    head.type = r.type;
    head.created = r.created;
    take_head_of_link(head, l);
    return head.head_text();
}

string write_rip_for_link(rip r, const vask::link& l, bool check) {
    if (!prepare_rip_for_link(r, l, check)) return "";
    return write_out_rip(r.text());
}

// The text is written whole in one call.
string write_out_rip(const std::string& text) {
    port::file_handle file;
    const string name = create_out_file(file);
    int err = file.write_at(0, text.data(), text.size());
    if (err == 0) err = file.close();
    if (err != 0) {
        file.close();
        port::remove_file(name.c_str());
        throw Ex_Fail("rip::save_to_file", "Error saving RIP", "");
    }
    return name;
}
