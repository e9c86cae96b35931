// Route records: line form, transit, the pattern test and the timeout and
// better rules; see route.h.
#include "store/route.h"

#include <algorithm>
#include <string>

#include "core/config.h"
#include "core/output.h"
#include "text/number.h"

namespace {

void append_flags(std::string& text, char sign, const flag_set& set, char after) {
    text += sign;
    if (!set.empty()) text += flags_text(set).c_str();
    if (after) text += after;
}

// The route's own next hop advertises it again, made after the route was
// stored (and not in the future): a newer word on the same way. A copy of the
// advertisement the route came from was made before.
bool renews(const route& r, const rip& ad, std::time_t created, std::time_t now) {
    return ad.from == r.via && created > r.stamp && created <= now && ad.hops <= r.hops;
}

}  // namespace

string route_line(const route& r) {
    std::string line;
    line.reserve(128);
    append_route_line(line, r);
    return line.c_str();
}

// Built in place: written for every route of every base saved.
void append_route_line(std::string& line, const route& r) {
    r.dest.append_to(line);
    line += ' ';
    r.via.append_to(line);
    line += ' ';
    append_transit(line, r.transit);
    line += ' ';
    append_decimal(line, r.hops, ' ');
    append_decimal(line, r.stamp, ' ');
    append_route_flags(line, r);
}

void append_transit(std::string& line, const transit_time& t) {
    append_decimal(line, t.days, '/');
    append_decimal(line, t.months, '/');
    append_decimal(line, t.years, ' ');
    append_decimal(line, t.hours, ':');
    append_decimal(line, t.minutes, ':');
    append_decimal(line, t.seconds, '\0');
}

void append_route_flags(std::string& line, const route& r) {
    append_flags(line, '+', r.plus_flags, ' ');
    append_flags(line, '-', r.minus_flags, ' ');
    append_flags(line, '!', r.not_flags, '\0');
}

namespace {

// One field of the borrowing subtraction: adds `base` once when negative and
// takes one from the next higher field of local.
int borrow(int difference, int base, int& next_local) {
    if (difference >= 0) return difference;
    --next_local;
    return difference + base;
}

bool wild_domain(const addr& a) { return a.domain == wildcard_domain(); }

bool numbers_conflict(int x, int y) { return x != y && x != -1 && y != -1; }

bool is_node_point(int p) { return p != -1 && p != 0; }

// Our own address that is wild somewhere: only an address at least as wild
// there may overlap it.
bool own_wildcards_conflict(const addr& own, const addr& other) {
    if (wild_domain(own) && !wild_domain(other)) return true;
    const int own_numbers[] = {own.zone, own.net, own.node, own.point};
    const int other_numbers[] = {other.zone, other.net, other.node, other.point};
    for (int i = 0; i < 4; ++i)
        if (own_numbers[i] == -1 && other_numbers[i] != -1) return true;
    return false;
}

// At the most significant level where one side is wild, that side is wider.
void set_wider(const addr& dest, const addr& a, bool& a_wider, bool& dest_wider) {
    const bool dest_wild[] = {wild_domain(dest), dest.zone == -1, dest.net == -1, dest.node == -1,
                              dest.point == -1};
    const bool a_wild[] = {wild_domain(a), a.zone == -1, a.net == -1, a.node == -1, a.point == -1};
    for (int level = 0; level < 5; ++level) {
        if (dest_wild[level]) {
            dest_wider = true;
            return;
        }
        if (a_wild[level]) {
            a_wider = true;
            return;
        }
    }
}

}  // namespace

transit_time transit_between(const std::tm& local, const std::tm& created) {
    std::tm now = local;
    transit_time t;
    t.seconds = borrow(now.tm_sec - created.tm_sec, 60, now.tm_min);
    t.minutes = borrow(now.tm_min - created.tm_min, 60, now.tm_hour);
    t.hours = borrow(now.tm_hour - created.tm_hour, 24, now.tm_mday);
    t.days = borrow(now.tm_mday - created.tm_mday, 31, now.tm_mon);
    t.months = borrow(now.tm_mon - created.tm_mon, 12, now.tm_year);
    t.years = now.tm_year - created.tm_year;
    return t;
}

long long transit_seconds(const transit_time& t) {
    long long months = t.years * 12LL + t.months;
    long long days = months * 31 + t.days;
    long long hours = days * 24 + t.hours;
    return (hours * 60 + t.minutes) * 60 + t.seconds;
}

bool compare_patterns(const addr& dest, const addr& a, bool& a_wider, bool& dest_wider) {
    a_wider = dest_wider = false;
    if (numbers_conflict(dest.net, a.net) || numbers_conflict(dest.node, a.node) ||
        numbers_conflict(dest.zone, a.zone))
        return false;
    if (is_node_point(dest.point) && is_node_point(a.point) && dest.point != a.point) return false;
    if (!(dest.domain == a.domain) && !wild_domain(dest) && !wild_domain(a)) return false;
    if (dest == a) {
        a_wider = dest_wider = true;
        return true;
    }
    if (our_aka_matches(a) && own_wildcards_conflict(a, dest)) return false;
    if (our_aka_matches(dest) && own_wildcards_conflict(dest, a)) return false;
    set_wider(dest, a, a_wider, dest_wider);
    return true;
}

bool route_timed_out(const route& r, std::time_t age, std::time_t now) {
    return static_cast<long long>(now) - r.stamp - age > cfg.DBTIMEOUT;
}

bool rip_is_better(const route& r, const rip& ad, std::time_t now) {
    bool rip_minus = !ad.minus_flags.empty(), route_minus = !r.minus_flags.empty();
    if (rip_minus && !route_minus) {
        print_info("Rip has minus flag (but db record has not), forced to be worse");
        return false;
    }
    if (!rip_minus && route_minus) {
        print_info("Rip has no minus flag (but db record has), forced to be better");
        return true;
    }
    if (rip_minus) {
        bool rip_na = has_flag(ad.minus_flags, "NA"), route_na = has_flag(r.minus_flags, "NA");
        if (rip_na && !route_na) {
            print_info("Rip has -NA flag (but db record has not), forced to be no good");
            return false;
        }
        if (route_na && !rip_na) {
            print_info("Rip has no -NA flag (but db record has), forced to be better");
            return true;
        }
    }
    std::time_t created;
    if (!ad.created_time(created)) return false;
    if (renews(r, ad, created, now)) {
        print_info("Rip renews the route from the same link");
        return true;
    }
    created = std::min(created, now);
    long long transit = transit_seconds(r.transit), age = static_cast<long long>(now) - created;
    // As fast and as short through another link is no gain: taking it would
    // only send the same route round once more.
    if (transit == age) return ad.hops < r.hops;
    return transit > age && ad.hops <= r.hops;
}
