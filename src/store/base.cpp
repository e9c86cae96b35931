// Route decisions on the route base: accepting advertisements, route
// losses and next-hop lookups. Every decision visits, in the order of the
// base, the routes the index offers for the address (every route a pattern
// test could match); the base file is handled in base_file.cpp.
#include "store/base.h"

#include <ctime>
#include <utility>

#include "core/config.h"
#include "core/output.h"
#include "port/clock.h"
#include "text/exceptions.h"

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

// Whether a loss from a link takes the route it covers: its next hop has seen
// the loss, and the route was not advertised after the loss was made.
bool loss_takes(const route& r, const rip& off, std::time_t lost_at, bool lost_at_known) {
    if (!off.seen_by(r.via)) return false;
    if (!lost_at_known || r.stamp - transit_seconds(r.transit) <= lost_at) return true;
    print_notice("Keeping route to " + r.dest.to_string() + " via " + r.via.to_string() +
                 ": advertised after the loss");
    return false;
}

}  // namespace

// A RIP whose created time cannot be converted has no known age: it times
// out no route and beats none on time. One made by a clock ahead of ours is
// new, not older than the routes stored since: it times out none of them.
bool base::check_rip(const rip& ad) {
    if (live_count_ == 0) {
        ++stats.rips_new;
        return true;
    }
    std::time_t now = port::now(), created = 0;
    bool age_known = ad.created_by(now, created);
    std::time_t age = now - created;
    bool found = false, covered = false, replaced = false;
    for_each_candidate(ad.ad, [&](uint32_t slot) {
        const route& r = routes_[slot];
        bool a_wider, dest_wider;
        if (!compare_patterns(r.dest, ad.ad, a_wider, dest_wider)) return;
        string name = route_name(r);
        if (cfg.DEBUG) print_info("Match (" + name + ")");
        found = true;
        bool remove = false;
        if (a_wider && age_known && route_timed_out(r, age, now)) {
            print_notice("Route (" + name + ") timed out");
            ++stats.rips_timed_out;
            remove = true;
        } else {
            if (dest_wider) covered = true;
            if (a_wider && rip_is_better(r, ad, now)) {
                debug_notice("better than old (" + name + ")");
                ++stats.rips_better;
                replaced = remove = true;
            }
        }
        if (remove) {
            debug_notice("deleting (" + name + ")");
            remove_slot(slot);
        }
    });
    compact();
    if (!found) {
        ++stats.rips_new;
        debug_notice("New route");
    }
    return replaced || !covered;
}

void base::add_rip(const rip& ad) {
    if (cfg.DEBUG) print_info("Adding to database");
    std::time_t now = port::now();
    std::tm local{};
    localtime_r(&now, &local);
    std::time_t created;
    bool ahead = ad.created_time(created) && created > now;
    route r;
    r.transit = transit_between(local, ahead ? local : ad.created);
    r.stamp = now;
    r.dest = ad.ad;
    r.via = ad.from;
    r.hops = ad.hops;
    r.plus_flags = ad.plus_flags;
    r.minus_flags = ad.minus_flags;
    r.not_flags = ad.not_flags;
    append(std::move(r));
}

// A loss from a link takes no route advertised after the loss was made: a
// copy of it that comes late, after the way was back, would take the new
// route. A route's advertisement was made its transit time before it was
// stored (taken long rather than short, so a doubtful route goes).
bool base::process_off(const rip& off, bool force) {
    const addr& lost = off.off;
    bool removed = false, kept = false;
    std::time_t lost_at = 0;
    bool lost_at_known = off.created_by(port::now(), lost_at);
    for_each_candidate(lost, [&](uint32_t slot) {
        const route& r = routes_[slot];
        bool a_wider, dest_wider;
        if (!compare_patterns(r.dest, lost, a_wider, dest_wider)) return;
        if (!a_wider) {
            if (dest_wider) {
                print_notice("Will keep route to " + r.dest.to_string() + " via " +
                             r.via.to_string());
                kept = true;
            }
            return;
        }
        if (!force && !loss_takes(r, off, lost_at, lost_at_known)) {
            kept = true;
            return;
        }
        print_notice("Removing route to " + r.dest.to_string() + " via " + r.via.to_string());
        remove_slot(slot);
        removed = true;
    });
    compact();
    if (removed)
        print_notice((kept ? "Lost some routes to " : "Lost all routes to ") + lost.to_string());
    return !kept;
}

const route* base::route_to(const addr& dest, bool rif_only) const {
    int best = 0;
    const route* best_route = nullptr;
    for (uint32_t slot : index_.candidates(dest)) {
        const route& r = routes_[slot];
        if (!live_[slot] || (rif_only && has_flag(r.minus_flags, "RIF"))) continue;
        if (r.dest == dest) return &r;
        bool a_wider, dest_wider;
        if (!compare_patterns(r.dest, dest, a_wider, dest_wider) || !dest_wider) continue;
        if (cfg.DEBUG) print_info("Match (" + dest.to_string() + " > " + r.via.to_string() + ")");
        int score = route_score(r.dest, dest);
        if (score > best) {
            best = score;
            best_route = &r;
        }
    }
    return best_route;
}

addr base::find_route(const addr& dest, bool rif_only) const {
    const route* r = route_to(dest, rif_only);
    if (!r) throw Ex_EOF("base::find_route", "EOF", "Route not found");
    return r->via;
}

bool base::covers_some(const addr& lost) const {
    bool covered = false;
    for_each_candidate(lost, [&](uint32_t slot) {
        bool a_wider, dest_wider;
        if (compare_patterns(routes_[slot].dest, lost, a_wider, dest_wider) && a_wider)
            covered = true;
    });
    return covered;
}

void base::foreach(const std::function<void(const route&)>& fn) const {
    for (std::size_t slot = 0; slot < routes_.size(); ++slot)
        if (live_[slot]) fn(routes_[slot]);
}

const route& base::at(std::size_t i) const {
    for (std::size_t slot = 0; slot < routes_.size(); ++slot)
        if (live_[slot] && i-- == 0) return routes_[slot];
    throw Ex_Arg("base::at", "index out of range", "");
}

void base::append(route r) {
    index_.add(r.dest, static_cast<uint32_t>(routes_.size()));
    routes_.push_back(std::move(r));
    live_.push_back(true);
    ++live_count_;
    changed_ = true;
}

void base::for_each_candidate(const addr& a, const std::function<void(uint32_t)>& fn) const {
    for (uint32_t slot : index_.candidates(a))
        if (live_[slot]) fn(slot);
}

void base::remove_slot(uint32_t slot) {
    index_.remove(routes_[slot].dest, slot);
    live_[slot] = false;
    --live_count_;
    changed_ = true;
}

void base::compact() {
    const std::size_t dead = routes_.size() - live_count_;
    if (dead <= live_count_ && dead < 4096) return;
    std::vector<route> kept;
    for (std::size_t slot = 0; slot < routes_.size(); ++slot)
        if (live_[slot]) kept.push_back(std::move(routes_[slot]));
    routes_.clear();
    live_.clear();
    live_count_ = 0;
    index_.clear();
    for (route& r : kept) append(std::move(r));
}
