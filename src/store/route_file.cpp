// Writing the route include file; see route_file.h.
#include "store/route_file.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/output.h"
#include "core/text_file.h"
#include "port/durable.h"
#include "port/files.h"
#include "store/line_pieces.h"
#include "text/exceptions.h"
#include "text/number.h"

namespace {

// Prefix and suffix lines are copied in pieces of this width.
const int copy_line_width = 2047;
// They are read whole; a prefix or suffix beyond this is refused.
const long long copy_max_size = 64LL * 1024 * 1024;

struct section_pass {
    route_section section;
    const char* debug_line;
};

const section_pass specific_first[] = {
    {route_section::points, "  Points..."},   {route_section::nodes, "  Nodes..."},
    {route_section::nets, "  Nets..."},       {route_section::zones, "  Zones..."},
    {route_section::domains, "  Domains..."}, {route_section::world, "  World..."},
};

bool is_set(int n) { return n != -1; }
bool no_point(int p) { return p == 0 || p == -1; }
bool wild_domain(const addr& a) { return a.domain == wildcard_domain(); }

void append_number(std::string& text, int n, std::string_view wild_word) {
    if (n == -1) {
        text += wild_word;
        return;
    }
    append_decimal(text, n);
}

bool skipped(const route& r) {
    const addr& dest = r.dest;
    const addr& via = r.via;
    if (!cfg.VIASELF && matches(dest, via)) return true;
    if (cfg.STRIPDOMAIN && !(dest.domain == main_address.domain) && dest.zone == -1) return true;
    for (const addr& own : own_addresses)
        if (matches(own, dest) || matches(via, own)) return true;
    return !cfg.POINTROUTING && (!no_point(via.point) || !no_point(dest.point));
}

// Each route's section is found once; the sections are then written in
// the order ROUTEWILDAFTER gives.
void write_sections(FILE* file, const base& routes) {
    line_buffer out(file);
    const int count = sizeof specific_first / sizeof specific_first[0];
    std::vector<const route*> in_section[count];
    routes.foreach([&](const route& r) {
        const route_section section = section_of(r.dest);
        for (int i = 0; i < count; ++i)
            if (specific_first[i].section == section) in_section[i].push_back(&r);
    });
    for (int i = 0; i < count; ++i) {
        const int pass = cfg.ROUTEWILDAFTER ? i : count - 1 - i;
        print_debug(specific_first[pass].debug_line);
        for (const route* r : in_section[pass]) write_route_entry(out, *r);
    }
    out.flush();
}

// The prefix, the sections and the suffix of the route file name, made
// durable under the name temporary.
void write_route_file(const string& name, const string& temporary, const base& routes) {
    FILE* out = port::open_stream(temporary.c_str(), "w");
    if (!out) throw Ex_Fail("suck_in", "Can't create", name);
    stream_guard guard(out);
    print_debug("  Prefix...");
    copy_text_file(out, cfg.ROUTEFILEPREF);
    write_sections(out, routes);
    print_debug("  Suffix...");
    copy_text_file(out, cfg.ROUTEFILESUFF);
    throw_if_errno(port::sync_stream(out), "suck_in", "Write error");
    throw_if_errno(guard.close(), "suck_in", "Write error");
}

// The words of an address in the route file.
void append_entry_text(std::string& text, const addr& a, std::string_view wild_word) {
    append_number(text, a.zone, wild_word);
    text += ':';
    append_number(text, a.net, wild_word);
    text += '/';
    append_number(text, a.node, wild_word);
    if (cfg.POINTROUTING && a.point != 0) {
        text += '.';
        append_number(text, a.point, wild_word);
    }
    if (!cfg.STRIPDOMAIN) text.append("@").append(a.domain.c_str());
}

// WILDWORD, at most 10 characters of it.
std::string_view wild_word() { return std::string_view(cfg.WILDWORD.c_str()).substr(0, 10); }

}  // namespace

route_section section_of(const addr& dest) {
    if (!no_point(dest.point)) {
        bool point_route =
            is_set(dest.zone) && is_set(dest.net) && is_set(dest.node) && !wild_domain(dest);
        return point_route ? route_section::points : route_section::none;
    }
    if (wild_domain(dest)) {
        bool world = !is_set(dest.zone) && !is_set(dest.net) && !is_set(dest.node);
        return world ? route_section::world : route_section::none;
    }
    if (is_set(dest.zone) && is_set(dest.net) && is_set(dest.node)) return route_section::nodes;
    if (is_set(dest.zone) && is_set(dest.net)) return route_section::nets;
    if (is_set(dest.zone) && !is_set(dest.node)) return route_section::zones;
    if (!is_set(dest.zone) && !is_set(dest.net) && !is_set(dest.node))
        return route_section::domains;
    return route_section::none;
}

// The new file is written whole beside the old one and then takes its place
// in one step: the mail software reads the old file or the new one, and a
// failure (a full disk) leaves the old one as it was.
void suck_in(const base& routes) {
    if (cfg.ROUTEFILEPATH.empty() || cfg.ROUTEFILENAME.empty()) return;
    print_notice("Creating route file...");
    const string name = cfg.ROUTEFILEPATH + "/" + cfg.ROUTEFILENAME;
    const string temporary = name + ".tmp";
    port::remove_file(temporary.c_str());
    try {
        write_route_file(name, temporary, routes);
        throw_if_errno(port::replace_file(temporary.c_str(), name.c_str()), "suck_in",
                       "Can't replace " + name);
    } catch (const General_Ex&) {
        port::remove_file(temporary.c_str());
        throw;
    }
}

void copy_text_file(FILE* out, const string& name) {
    if (name.empty()) return;
    std::string text;
    int rc = port::read_whole_file(name.c_str(), text, copy_max_size);
    if (rc == EFBIG) throw Ex_Fail("suck_in", "File too large", name);
    if (rc != 0) throw Ex_Fail("suck_in", "Can't open", name);
    line_pieces lines(text, copy_line_width);
    string piece;
    while (lines.next(piece)) piece.save(out);
}

// The words' buffers are kept from route to route.
void write_route_entry(line_buffer& out, const route& r) {
    if (skipped(r)) return;
    const std::string_view wild = wild_word();
    static std::string via, dest;
    via.clear();
    dest.clear();
    append_entry_text(via, r.via, wild);
    append_entry_text(dest, r.dest, wild);
    append_filled(out.text(), cfg.ROUTELINE.c_str(), via.c_str(), dest.c_str());
    out.end_line();
}

string route_entry_text(const addr& a) {
    std::string text;
    append_entry_text(text, a, wild_word());
    return text.c_str();
}
