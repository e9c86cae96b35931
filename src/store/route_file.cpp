// Writing the route include file; see route_file.h.
#include "store/route_file.h"

#include <cerrno>

#include "core/config.h"
#include "text/exceptions.h"
#include "core/output.h"
#include "core/text_file.h"
#include "port/files.h"
#include "store/line_pieces.h"

namespace {

// Prefix and suffix lines are copied in pieces of this width.
const int copy_line_width = 2047;

struct section_pass {
    route_section section;
    const char* debug_line;
};

const section_pass specific_first[] = {
    {route_section::points, "  Points..."}, {route_section::nodes, "  Nodes..."},
    {route_section::nets, "  Nets..."},     {route_section::zones, "  Zones..."},
    {route_section::domains, "  Domains..."}, {route_section::world, "  World..."},
};

bool is_set(int n) { return n != -1; }
bool no_point(int p) { return p == 0 || p == -1; }
bool wild_domain(const addr& a) { return a.domain == domain_name("*"); }

string number_text(int n, const string& wild_word) {
    if (n == -1) return wild_word;
    string s;
    s.print("%d", n);
    return s;
}

bool skipped(const route& r) {
    const addr& dest = r.dest;
    const addr& via = r.via;
    if (!cfg.VIASELF && matches(dest, via)) return true;
    if (cfg.STRIPDOMAIN && !(dest.domain == main_address.domain) && dest.zone == -1)
        return true;
    for (const addr& own : own_addresses)
        if (matches(own, dest) || matches(via, own)) return true;
    return !cfg.POINTROUTING && (!no_point(via.point) || !no_point(dest.point));
}

void write_sections(FILE* out, const base& routes) {
    const int count = sizeof specific_first / sizeof specific_first[0];
    for (int i = 0; i < count; ++i) {
        const section_pass& pass =
            specific_first[cfg.ROUTEWILDAFTER ? i : count - 1 - i];
        print_debug(pass.debug_line);
        routes.foreach([&](const route& r) {
            if (section_of(r.dest) == pass.section) write_route_entry(out, r);
        });
    }
}

}  // namespace

route_section section_of(const addr& dest) {
    if (!no_point(dest.point)) {
        bool point_route = is_set(dest.zone) && is_set(dest.net) && is_set(dest.node) &&
                           !wild_domain(dest);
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

// The old file goes first, so a failure leaves a partial file or none.
void suck_in(const base& routes) {
    if (cfg.ROUTEFILEPATH.empty() || cfg.ROUTEFILENAME.empty()) return;
    print_notice("Creating route file...");
    string name = cfg.ROUTEFILEPATH + "/" + cfg.ROUTEFILENAME;
    port::remove_file(name.c_str());
    FILE* out = port::open_stream(name.c_str(), "w");
    if (!out) throw Ex_Fail("suck_in", "Can't create", name);
    stream_guard guard(out);
    print_debug("  Prefix...");
    copy_text_file(out, cfg.ROUTEFILEPREF);
    write_sections(out, routes);
    print_debug("  Suffix...");
    copy_text_file(out, cfg.ROUTEFILESUFF);
    throw_if_errno(guard.close(), "suck_in", "Write error");
}

void copy_text_file(FILE* out, const string& name) {
    if (name.empty()) return;
    FILE* in = port::open_stream(name.c_str(), "r");
    if (!in) throw Ex_Fail("suck_in", "Can't open", name);
    stream_guard guard(in);
    line_pieces lines(in, copy_line_width);
    string piece;
    while (lines.next(piece)) piece.save(out);
}

void write_route_entry(FILE* out, const route& r) {
    if (skipped(r)) return;
    string via = route_entry_text(r.via), dest = route_entry_text(r.dest);
    string line = cfg.ROUTELINE;
    line.insert(&via, &dest);
    line.save(out);
}

string route_entry_text(const addr& a) {
    string wild_word = cfg.WILDWORD.substr(0, 10);
    string zone = number_text(a.zone, wild_word), net = number_text(a.net, wild_word);
    string node = number_text(a.node, wild_word);
    string text;
    if (cfg.POINTROUTING && a.point != 0)
        text.print("%s:%s/%s.%s", zone.c_str(), net.c_str(), node.c_str(),
                   number_text(a.point, wild_word).c_str());
    else
        text.print("%s:%s/%s", zone.c_str(), net.c_str(), node.c_str());
    if (cfg.STRIPDOMAIN) return text;
    string with_domain;
    with_domain.print("%s@%s", text.c_str(), a.domain.c_str());
    return with_domain;
}
