// Keeping the received-files directory apart; see directory_roles.h.
#include "app/directory_roles.h"

#include <string>

#include "core/config.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// One directory setting to compare with. The pointer to member is resolved at the time of the
// check, so the table sees the values cfg holds then.
struct role {
    const char* keyword;
    string config_record::*dir;
    bool whole_tree;  // also every directory below it
};

// The first row that matches gives the keyword in the message.
const role roles[] = {
    {"INBOUND", &config_record::INBOUND, false},
    {"DIR", &config_record::DIR, false},
    {"VASKMAIL", &config_record::VASKMAIL, false},
    {"PACKVASKMAIL", &config_record::PACKVASKMAIL, false},
    {"BINKOUTBOUND", &config_record::BINKOUTBOUND, false},
    {"HPFSOUTBOUND", &config_record::HPFSOUTBOUND, true},
    {"TMAILFILEBOXESFAT", &config_record::TMAILFILEBOXESFAT, true},
    {"TMAILFILEBOXESHPFS", &config_record::TMAILFILEBOXESHPFS, true},
};

std::string absolute(const string& dir) { return port::absolute_path(dir.c_str()); }

bool starts_with(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// The added slash keeps neighbours apart: "/out/a" is inside "/out", "/outer" is not.
bool inside(const std::string& dir, const std::string& tree) {
    return dir == tree || starts_with(dir, tree + "/");
}

// The main Binkley-style outbound and its zone outbounds ("outbound.002")
// beside it, and everything below them.
bool in_bink_outbound(const std::string& dir) {
    if (cfg.BINKOUTBOUND.empty() || cfg.BINKOUTBOUNDDEFAULT.empty()) return false;
    std::string main = absolute(cfg.BINKOUTBOUND + "/" + cfg.BINKOUTBOUNDDEFAULT);
    // The dot catches the zone outbounds: with main "/b/out", both "/b/out.002" and "/b/out.002/x"
    // match.
    return inside(dir, main) || starts_with(dir, main + ".");
}

}  // namespace

void check_received_directory() {
    const string received = received_directory();
    const std::string dir = absolute(received);
    for (const role& r : roles) {
        const string& other = cfg.*(r.dir);
        // An unset directory has no place to collide with.
        if (other.empty()) continue;
        const std::string place = absolute(other);
        // With HPFSOUTBOUND at "/hp", received files in "/hp/in" are refused; a directory below
        // INBOUND passes, as that row compares only the directory itself.
        if (dir == place || (r.whole_tree && inside(dir, place)))
            throw Ex_Fail("parse_config", string("RECEIVED may not be ") + r.keyword, received);
    }
    if (in_bink_outbound(dir))
        throw Ex_Fail("parse_config", "RECEIVED may not be BINKOUTBOUNDDEFAULT", received);
}
