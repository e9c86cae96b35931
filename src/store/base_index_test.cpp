// The indexed route base against a straightforward one that walks every
// route: random tables and random streams of advertisements, losses and
// lookups must give the same answers, the same messages and the same base.
#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/output.h"
#include "port/clock.h"
#include "store/base.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;

// The decisions of the route base as one walk over all routes each.
class reference_base {
public:
    // Kept in the order of insertion, which settles ties in find_route and is compared with the
    // indexed base, so erasing must not reorder the rest.
    std::vector<route> routes;

    // Tells whether ad is to be stored, but leaves the storing to the caller. Routes that time out
    // or lose against ad are erased during the walk, so a call changes the table even before the
    // caller acts on the answer.
    bool check_rip(const rip& ad) {
        if (routes.empty()) return true;
        std::time_t now = port::now(), created = 0;
        bool age_known = ad.created_time(created);
        std::time_t age = now - created;
        bool covered = false, replaced = false;
        for (auto it = routes.begin(); it != routes.end();) {
            bool a_wider, dest_wider;
            // For equal patterns both flags come back true: such a route can be replaced by ad
            // and, if it stays, can also keep ad out.
            if (!compare_patterns(it->dest, ad.ad, a_wider, dest_wider)) {
                ++it;
                continue;
            }
            bool remove = false;
            // Without a known creation time, age would be counted from 0 and mean nothing, so the
            // timeout is tried only when age_known holds.
            if (a_wider && age_known && route_timed_out(*it, age, now)) {
                print_notice("Route (" + it->dest.to_string() + " > " + it->via.to_string() +
                             ") timed out");
                remove = true;
            } else {
                if (dest_wider) covered = true;
                if (a_wider && rip_is_better(*it, ad, now)) replaced = remove = true;
            }
            it = remove ? routes.erase(it) : it + 1;
        }
        return replaced || !covered;
    }

    // The stamp less the transit is the time the advertisement was created, which is what compares
    // with the time of the loss. A loss without a usable creation time gives false, and so does
    // one from the same second.
    static bool advertised_after_loss(const route& r, const rip& off) {
        std::time_t lost_at;
        return off.created_by(port::now(), lost_at) &&
               r.stamp - transit_seconds(r.transit) > lost_at;
    }
    // Returns true when no matching route was kept, which includes a loss that matches nothing.
    // With force, neither the seen-by list nor the time of the loss protects a route that the loss
    // covers.
    bool process_off(const rip& off, bool force) {
        bool removed = false, kept = false;
        for (auto it = routes.begin(); it != routes.end();) {
            bool a_wider, dest_wider;
            if (!compare_patterns(it->dest, off.off, a_wider, dest_wider)) {
                ++it;
            } else if (!a_wider) {
                // The loss is narrower than this route, so the route stays even under force and
                // counts as kept.
                if (dest_wider) {
                    print_notice("Will keep route to " + it->dest.to_string() + " via " +
                                 it->via.to_string());
                    kept = true;
                }
                ++it;
            } else if (!force && off.seen_by(it->via) && advertised_after_loss(*it, off)) {
                print_notice("Keeping route to " + it->dest.to_string() + " via " +
                             it->via.to_string() + ": advertised after the loss");
                kept = true;
                ++it;
            } else if (force || off.seen_by(it->via)) {
                print_notice("Removing route to " + it->dest.to_string() + " via " +
                             it->via.to_string());
                it = routes.erase(it);
                removed = true;
            } else {
                // The next hop has not seen the loss: the route stays without a message, yet it
                // makes the result false.
                kept = true;
                ++it;
            }
        }
        if (removed)
            print_notice((kept ? "Lost some routes to " : "Lost all routes to ") +
                         off.off.to_string());
        return !kept;
    }

    // An exact destination wins at once, wherever it stands. Otherwise the highest score wins, and
    // the strict comparison leaves the earliest route in place among equals. A score of 0 is never
    // chosen and ends as "none".
    std::string find_route(const addr& dest, bool rif_only) const {
        int best = 0;
        addr best_via;
        for (const route& r : routes) {
            if (rif_only && has_flag(r.minus_flags, "RIF")) continue;
            if (r.dest == dest) return r.via.to_string().c_str();
            bool a_wider, dest_wider;
            if (!compare_patterns(r.dest, dest, a_wider, dest_wider) || !dest_wider) continue;
            int score = r.dest.net == dest.net         ? 3
                        : r.dest.zone == dest.zone     ? 2
                        : r.dest.domain == dest.domain ? 1
                                                       : 0;
            if (score > best) {
                best = score;
                best_via = r.via;
            }
        }
        return best == 0 ? "none" : best_via.to_string().c_str();
    }
};

class BaseIndexTest : public HomeTest {
protected:
    // The fixed seed repeats the same tables and steps on every run of a build, so the table/step
    // printed by a failure can be reached again.
    std::mt19937 random{20261216};

    // Repeated values act as weights: {0, 0, 0, 1} gives 1 once in four draws. The list must not
    // be empty, or size() - 1 wraps around.
    int pick(std::initializer_list<int> values) {
        std::vector<int> v(values);
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(random)];
    }
    // The pools are small so that addresses often equal or cover one another. The domain is
    // "fidonet" three times in five, and each of the other two once in five.
    addr address() {
        addr a;
        a.zone = pick({1, 2, 2, -1});
        a.net = pick({5020, 5020, 5030, 5040, -1});
        a.node = pick({1, 2, 3, 4, -1});
        a.point = pick({0, 0, 0, 1, 7, -1});
        a.domain = domain_name(pick({0, 0, 0, 1, 2}) == 0 ? "fidonet"
                               : pick({1, 2}) == 1        ? "othernet"
                                                          : "*");
        return a;
    }
    // Just three next hops, so that the seen-by list of a loss often names the via of a stored
    // route.
    addr link() { return addr(("2:5020/" + std::to_string(pick({11, 12, 13}))).c_str()); }
    flag_set minus() {
        flag_set set;
        if (pick({0, 0, 0, 1}) == 1) set.insert("NA");
        if (pick({0, 0, 0, 1}) == 1) set.insert("RIF");
        return set;
    }
    rip advertisement(std::time_t now) {
        rip r;
        r.type = RIP_AD;
        r.ad = address();
        r.from = link();
        r.set_created(now - pick({0, 60, 3600, 86400 * 20}));
        r.hops = pick({0, 1, 2, 5});
        r.minus_flags = minus();
        return r;
    }
    rip loss(std::time_t now) {
        rip r;
        r.type = RIP_OFF;
        // Set against the stamps of fill(), a loss two hours old is older than a route stamped an
        // hour ago but newer than one stamped 30 days ago, so both outcomes of the after-the-loss
        // check come up.
        r.set_created(now - pick({0, 7200, 86400 * 40}));
        r.off = address();
        r.from = link();
        if (pick({0, 1}) == 1) r.seenby.push_back(link());
        return r;
    }
    // Both bases receive the same table of stored routes.
    void fill(base& indexed, reference_base& plain, std::time_t now) {
        // Routes are appended without asking check_rip, so the table may hold duplicates and
        // routes already covered by others.
        for (int i = 0; i < 60; ++i) {
            route r;
            r.dest = address();
            r.via = link();
            r.stamp = now - pick({0, 3600, 86400 * 30});
            r.hops = pick({1, 2, 3});
            r.minus_flags = minus();
            indexed.append(r);
            plain.routes.push_back(r);
        }
    }
    static std::vector<std::string> lines(const base& b) {
        std::vector<std::string> out;
        b.foreach([&](const route& r) { out.push_back(route_line(r).c_str()); });
        return out;
    }
    static std::vector<std::string> lines(const reference_base& b) {
        std::vector<std::string> out;
        for (const route& r : b.routes) out.push_back(route_line(r).c_str());
        return out;
    }
    // Turns the exception for a missing route into the "none" that reference_base returns, so both
    // answers compare as text.
    static std::string found(const base& b, const addr& dest, bool rif_only) {
        try {
            return b.find_route(dest, rif_only).to_string().c_str();
        } catch (const Ex_EOF&) {
            return "none";
        }
    }
};

TEST_F(BaseIndexTest, SameDecisionsMessagesAndOrderAsAWalkOverEveryRoute) {
    // Both bases read the clock for their decisions, and some of those (an
    // advertisement's age against a route's transit) tell nothing when they
    // flip: the clock stands still, so that both read the same second.
    const std::time_t now = std::time(nullptr);
    port::set_fake_time(now);
    for (int table = 0; table < 40; ++table) {
        base indexed;
        reference_base plain;
        fill(indexed, plain, now);
        for (int step = 0; step < 150; ++step) {
            // Three steps in five are advertisements; losses and lookups take one in five each.
            const int kind = pick({0, 0, 0, 1, 2});
            if (kind == 0) {
                rip ad = advertisement(now);
                capture();
                bool taken = indexed.check_rip(ad);
                std::string said = captured();
                capture();
                // The call inside the assertion also updates plain, so it has to run for every
                // advertisement. A fresh capture() before it keeps the messages of the two bases
                // apart.
                ASSERT_EQ(plain.check_rip(ad), taken) << table << "/" << step;
                ASSERT_EQ(captured(), said) << table << "/" << step;
                if (taken) {
                    indexed.add_rip(ad);
                    // The reference has no add_rip of its own. It copies the route just stored at
                    // the end of the indexed base, so that stamp and transit are the same in both.
                    plain.routes.push_back(indexed.at(indexed.size() - 1));
                }
            } else if (kind == 1) {
                rip off = loss(now);
                const bool force = pick({0, 1}) == 1;
                capture();
                bool none_kept = indexed.process_off(off, force);
                std::string said = captured();
                capture();
                ASSERT_EQ(plain.process_off(off, force), none_kept) << table << "/" << step;
                ASSERT_EQ(captured(), said) << table << "/" << step;
            } else {
                const addr dest = address();
                const bool rif_only = pick({0, 1}) == 1;
                ASSERT_EQ(found(indexed, dest, rif_only), plain.find_route(dest, rif_only))
                    << dest.to_string().c_str();
            }
            // Sizes are compared after each step to catch a divergence early; contents and order
            // follow once the table is done.
            ASSERT_EQ(indexed.size(), plain.routes.size());
        }
        ASSERT_EQ(lines(indexed), lines(plain)) << table;
    }
}

}  // namespace
