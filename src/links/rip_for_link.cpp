// One RIP for one link; see rip_for_link.h.
#include "links/rip_for_link.h"

#include <cerrno>

#include "core/config.h"
#include "text/exceptions.h"
#include "core/filer.h"
#include "core/output.h"
#include "core/text_file.h"
#include "port/files.h"

namespace {

bool refused(const rip& r, const vask::link& l) {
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

void save_or_remove(const rip& r, FILE* f, const string& name) {
    stream_guard guard(f);
    try {
        r.save_to_file(f);
    } catch (const General_Ex&) {
        guard.close();
        port::remove_file(name.c_str());
        throw;
    }
    if (guard.close() != 0) {
        port::remove_file(name.c_str());
        throw Ex_Fail("rip::save_to_file", "Error saving RIP", "");
    }
}

}  // namespace

bool prepare_rip_for_link(rip& r, const vask::link& l, bool check) {
    if (check && refused(r, l)) return false;
    print_info("    Will come to " + l.address.to_string());
    if (r.type == RIP_AD) r.age_by(l.out_rules.time_plus);
    r.from = l.our_address;
    r.to = l.address;
    return true;
}

// DIR/out is made when the first file cannot be created for want of it.
string write_rip_for_link(rip r, const vask::link& l, bool check) {
    if (!prepare_rip_for_link(r, l, check)) return "";
    string name = tempFileName(cfg.DIR + "/out/rip?????.rip");
    FILE* f = nullptr;
    int err = port::open_stream(name.c_str(), "w", f);
    if (err == ENOENT) {
        port::make_dir((cfg.DIR + "/out").c_str());
        err = port::open_stream(name.c_str(), "w", f);
    }
    throw_if_errno(err, "VaskApp::send_rip_to_link", "can't create " + name);
    save_or_remove(r, f, name);
    return name;
}
