// The record of the route file's settings; see route_file_record.h.
#include "store/route_file_record.h"

#include <cstdio>
#include <string>

#include "addr/addr.h"
#include "core/config.h"
#include "core/text_file.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// A record is a few hundred bytes; a larger file is no record of ours.
const long long record_max_size = 64 * 1024;

void add_setting(string& text, const char* keyword, const string& value) {
    text += string(keyword) + " " + value + "\n";
}

void add_setting(string& text, const char* keyword, bool value) {
    add_setting(text, keyword, string(value ? "yes" : "no"));
}

}  // namespace

string route_file_settings() {
    string text;
    add_setting(text, "ROUTEFILEPATH", cfg.ROUTEFILEPATH);
    add_setting(text, "ROUTEFILENAME", cfg.ROUTEFILENAME);
    add_setting(text, "ROUTEFILEPREF", cfg.ROUTEFILEPREF);
    add_setting(text, "ROUTEFILESUFF", cfg.ROUTEFILESUFF);
    add_setting(text, "ROUTELINE", cfg.ROUTELINE);
    add_setting(text, "WILDWORD", cfg.WILDWORD);
    add_setting(text, "ROUTEWILDAFTER", cfg.ROUTEWILDAFTER);
    add_setting(text, "POINTROUTING", cfg.POINTROUTING);
    add_setting(text, "STRIPDOMAIN", cfg.STRIPDOMAIN);
    add_setting(text, "VIASELF", cfg.VIASELF);
    // Routes to or through the node's own addresses are left out.
    for (const addr& own : own_addresses) add_setting(text, "ADDRESS", own.to_string());
    return text;
}

bool route_file_outdated(const string& record) {
    if (cfg.ROUTEFILEPATH.empty() || cfg.ROUTEFILENAME.empty()) return false;
    if (!port::exists((cfg.ROUTEFILEPATH + "/" + cfg.ROUTEFILENAME).c_str())) return true;
    std::string recorded;
    if (port::read_whole_file(record.c_str(), recorded, record_max_size) != 0) return true;
    return recorded != route_file_settings().c_str();
}

void record_route_file_settings(const string& record) {
    const char* where = "record_route_file_settings";
    FILE* f = open_text_file(record, "w", where, "Can't create " + record);
    stream_guard guard(f);
    std::fputs(route_file_settings().c_str(), f);  // a failed write shows at the close
    throw_if_errno(guard.close(), where, "Can't write " + record);
}
