// Route queries; see route_query.h.
#include "app/route_query.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/config.h"
#include "core/output.h"
#include "links/deliver.h"
#include "links/outbound.h"
#include "port/clock.h"
#include "port/files.h"
#include "store/route.h"

namespace {

// Seconds since the route was stored; negative when the stamp lies ahead of this machine's clock.
long long age_of(const route& r) { return static_cast<long long>(port::now()) - r.stamp; }

string number_text(long long n) {
    string text;
    text.print("%lld", n);
    return text;
}

// Local time, always 19 characters for a four-digit year, so the buffer has room to spare.
string stamp_text(long long stamp) {
    std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The transit time and the flags as the route base writes them.
string transit_text(const transit_time& t) {
    std::string text;
    append_transit(text, t);
    return text.c_str();
}

string route_flags(const route& r) {
    std::string text;
    append_route_flags(text, r);
    return text.c_str();
}

string hop_role(const std::vector<vask::link>& links, const addr& hop) {
    // Asked first, so an own address is reported as this node even if a link has the same one.
    if (our_aka_matches(hop)) return " (this node)";
    bool link = std::any_of(links.begin(), links.end(),
                            [&](const vask::link& l) { return l.address == hop; });
    return link ? " (a link)" : " (not a link)";
}

void answer_line(const char* label, const string& value) {
    string line;
    line.print("  %-12s %s", label, value.c_str());
    print_answer(line);
}

// Where the mailer finds what leaves for hop: the list of every configured
// outbound (the hold list when HOLD says so), and the delivery command.
void show_outbound(const addr& hop) {
    std::vector<string> lists = attachment_lists(hop, held(hop));
    for (const string& list : lists)
        answer_line("outbound", port::absolute_path(list.c_str()).c_str());
    if (!cfg.DELIVERCOMMAND.empty()) answer_line("command", cfg.DELIVERCOMMAND);
    // Said only if neither an outbound list nor a delivery command exists, so the answer never
    // ends without a word on delivery.
    if (lists.empty() && cfg.DELIVERCOMMAND.empty()) answer_line("outbound", "none configured");
}

void show_route_record(const std::vector<vask::link>& links, const route& r, const addr& to) {
    print_answer("route to " + to.to_string());
    answer_line("destination", r.dest.to_string() + (r.dest == to ? " (exact)" : " (covers it)"));
    answer_line("next hop", r.via.to_string() + hop_role(links, r.via));
    answer_line("hops", number_text(r.hops));
    answer_line("age", duration_text(age_of(r)) + " (stored " + stamp_text(r.stamp) + ")");
    answer_line("transit", transit_text(r.transit));
    answer_line("flags", route_flags(r));
}

std::string padded(const string& text, size_t width) {
    std::string cell = text.c_str();
    // The width is a minimum: a longer text is kept whole and never cut.
    cell.resize(std::max(width, cell.size()), ' ');
    return cell;
}

void show_table(const base& routes) {
    // The heading is row 0, so it takes part in the column widths like any route, and the table
    // has a heading even when the base is empty.
    std::vector<std::vector<string>> rows = {{"Destination", "Next hop", "Hops", "Age", "Flags"}};
    routes.foreach([&](const route& r) {
        rows.push_back({r.dest.to_string(), r.via.to_string(), number_text(r.hops),
                        duration_text(age_of(r)), route_flags(r)});
    });
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], static_cast<size_t>(row[c].length()));
    for (const auto& row : rows) {
        std::string line;
        // Two blanks separate the columns. The last column is added without padding, which leaves
        // no trailing blanks on the line.
        for (size_t c = 0; c + 1 < row.size(); ++c) line += padded(row[c], widths[c] + 2);
        line += row.back().c_str();
        print_answer(line.c_str());
    }
}

string json_flags(const flag_set& set) {
    std::string list = "[";
    for (const string& flag : set) {
        // A size over 1 means that a flag already follows the bracket, so the comma goes before
        // every flag but the first.
        if (list.size() > 1) list += ", ";
        list += json_string(flag).c_str();
    }
    return (list + "]").c_str();
}

// Times are plain numbers of seconds here, unlike the formatted ones of the table, so that a
// program can compute with them. Texts pass through json_string, which adds their quotes.
string json_route(const route& r) {
    return "{\"destination\": " + json_string(r.dest.to_string()) +
           ", \"next_hop\": " + json_string(r.via.to_string()) +
           ", \"hops\": " + number_text(r.hops) + ", \"stamp\": " + number_text(r.stamp) +
           ", \"age\": " + number_text(age_of(r)) +
           ", \"transit\": " + number_text(transit_seconds(r.transit)) +
           ", \"plus\": " + json_flags(r.plus_flags) + ", \"minus\": " + json_flags(r.minus_flags) +
           ", \"not\": " + json_flags(r.not_flags) + "}";
}

void show_json(const base& routes) {
    if (routes.size() == 0) {
        print_answer("[]");
        return;
    }
    print_answer("[");
    // Counts down to find the last route, which takes no comma: with two routes the first leaves 1
    // and gets one, the second leaves 0 and does not.
    std::size_t left = routes.size();
    routes.foreach(
        [&](const route& r) { print_answer("  " + json_route(r) + (--left ? "," : "")); });
    print_answer("]");
}

}  // namespace

// Answers true for an own address or a usable route. A route whose next hop is this node is still
// shown in full, to let the reader see the loop, but counts as no route, and no outbound is listed
// for it.
bool show_route(const base& routes, const std::vector<vask::link>& links, const addr& to) {
    if (our_aka_matches(to)) {
        print_answer(to.to_string() + " belongs to this node");
        return true;
    }
    const route* r = routes.route_to(to, true);
    if (!r) {
        print_answer("no route to " + to.to_string());
        return false;
    }
    show_route_record(links, *r, to);
    if (our_aka_matches(r->via)) {
        print_answer("no route to " + to.to_string() + ": it leads back to this node");
        return false;
    }
    show_outbound(r->via);
    return true;
}

void show_routes(const base& routes, bool json) {
    if (json)
        show_json(routes);
    else
        show_table(routes);
}

string duration_text(long long seconds) {
    // The sign is put in front once and the rest is formatted as a positive time: -90 gives "-1m
    // 30s".
    if (seconds < 0) return "-" + duration_text(-seconds);
    // For 93784 seconds the parts are 1, 2, 3 and 4, giving "1d 2h 3m 4s".
    const long long parts[] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60,
                               seconds % 60};
    const char* const units[] = {"d", "h", "m", "s"};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // Only leading zero units are dropped, so 3600 gives "1h 0m 0s". Seconds are always
        // written, so 0 gives "0s" and not an empty text.
        if (text.empty() && parts[i] == 0 && i < 3) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(parts[i]) + units[i];
    }
    return text.c_str();
}

string json_string(const string& text) {
    std::string out = "\"";
    for (int i = 0; i < text.length(); ++i) {
        // Without the unsigned type, a byte above 0x7f could turn negative and print as eight
        // hexadecimal digits.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return (out + "\"").c_str();
}
