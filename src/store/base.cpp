// Route decisions on the route base: accepting advertisements, route
// losses and next-hop lookups. Every decision is one linear scan of the list.
// The base file is handled in base_file.cpp.
#include "store/base.h"

#include <ctime>

#include "core/config.h"
#include "text/exceptions.h"
#include "core/output.h"

namespace {

string route_name(const route& r) { return r.dest.to_string() + " > " + r.via.to_string(); }

void debug_notice(const string& text) {
    if (cfg.DEBUG) print_notice(text);
}

// How well a covering route fits dest: same net 3, same zone 2, same domain 1.
int route_score(const addr& route_dest, const addr& dest) {
    if (route_dest.net == dest.net) return 3;
    if (route_dest.zone == dest.zone) return 2;
    if (route_dest.domain == dest.domain) return 1;
    return 0;
}

}  // namespace

// A RIP whose created time cannot be converted has no known age: it times
// out no route and beats none on time.
bool base::check_rip(const rip& ad) {
    if (routes_.empty()) {
        ++stats.rips_new;
        return true;
    }
    std::time_t now = std::time(nullptr), created = 0;
    bool age_known = ad.created_time(created);
    std::time_t age = now - created;
    bool found = false, covered = false, replaced = false;
    for (auto it = routes_.begin(); it != routes_.end();) {
        bool a_wider, dest_wider;
        if (!compare_patterns(it->dest, ad.ad, a_wider, dest_wider)) {
            ++it;
            continue;
        }
        string name = route_name(*it);
        if (cfg.DEBUG) print_info("Match (" + name + ")");
        found = true;
        bool remove = false;
        if (a_wider && age_known && route_timed_out(*it, age, now)) {
            print_notice("Route (" + name + ") timed out");
            ++stats.rips_timed_out;
            remove = true;
        } else {
            if (dest_wider) covered = true;
            if (a_wider && rip_is_better(*it, ad, now)) {
                debug_notice("better than old (" + name + ")");
                ++stats.rips_better;
                replaced = remove = true;
            }
        }
        if (remove) {
            debug_notice("deleting (" + name + ")");
            it = routes_.erase(it);
        } else {
            ++it;
        }
    }
    if (!found) {
        ++stats.rips_new;
        debug_notice("New route");
    }
    return replaced || !covered;
}

void base::add_rip(const rip& ad) {
    if (cfg.DEBUG) print_info("Adding to database");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    route r;
    r.transit = transit_between(local, ad.created);
    r.stamp = now;
    r.dest = ad.ad;
    r.via = ad.from;
    r.hops = ad.hops;
    r.plus_flags = ad.plus_flags;
    r.minus_flags = ad.minus_flags;
    r.not_flags = ad.not_flags;
    routes_.push_back(r);
}

bool base::process_off(const rip& off, bool force) {
    const addr& lost = off.off;
    bool removed = false, kept = false;
    for (auto it = routes_.begin(); it != routes_.end();) {
        bool a_wider, dest_wider;
        if (!compare_patterns(it->dest, lost, a_wider, dest_wider)) {
            ++it;
            continue;
        }
        if (!a_wider) {
            if (dest_wider) {
                print_notice("Will keep route to " + it->dest.to_string() + " via " +
                             it->via.to_string());
                kept = true;
            }
            ++it;
            continue;
        }
        if (force || off.seen_by(it->via)) {
            print_notice("Removing route to " + it->dest.to_string() + " via " +
                         it->via.to_string());
            it = routes_.erase(it);
            removed = true;
        } else {
            kept = true;
            ++it;
        }
    }
    if (removed)
        print_notice((kept ? "Lost some routes to " : "Lost all routes to ") +
                     lost.to_string());
    return !kept;
}

addr base::find_route(const addr& dest, bool rif_only) const {
    int best = 0;
    addr best_via;
    for (const route& r : routes_) {
        if (rif_only && has_flag(r.minus_flags, "RIF")) continue;
        if (r.dest == dest) return r.via;
        bool a_wider, dest_wider;
        if (!compare_patterns(r.dest, dest, a_wider, dest_wider) || !dest_wider) continue;
        if (cfg.DEBUG) print_info("Match (" + dest.to_string() + " > " + r.via.to_string() + ")");
        int score = route_score(r.dest, dest);
        if (score > best) {
            best = score;
            best_via = r.via;
        }
    }
    if (best == 0) throw Ex_EOF("base::find_route", "EOF", "Route not found");
    return best_via;
}

void base::foreach(const std::function<void(route)>& fn) const {
    for (const route& r : routes_) fn(r);
}
