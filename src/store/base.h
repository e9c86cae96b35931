// The route base: the ordered list of routes learned from advertisements
// (order of arrival, or of the base file), the decisions made on it, and its
// file "RIP_Base" in the home directory with its backup generations.
//
// Its code: base.cpp (the decisions on routes), base_file.cpp (the file and
// its generations).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "addr/addr.h"
#include "store/rip.h"
#include "store/route.h"
#include "store/route_index.h"
#include "store/route_slots.h"
#include "text/string.h"

class base {
public:
    // An AD-type RIP: true when it is to be accepted. Stored routes it
    // supersedes (timed out or beaten) are removed already. Counts new,
    // better and timed-out routes.
    bool check_rip(const rip& ad);
    // Appends the route of an accepted AD-type RIP, stamped now.
    void add_rip(const rip& ad);
    // An OFF-type RIP: removes the routes the lost pattern covers whose next
    // hop has seen the RIP (all of them with force); true when none was kept.
    bool process_off(const rip& off, bool force);
    // The next hop towards dest: an exact route at once, otherwise the first
    // covering route of the best score. rif_only passes over routes with the
    // minus flag RIF. Throws Ex_EOF ("Route not found") when none serves.
    addr find_route(const addr& dest, bool rif_only) const;
    // The route find_route takes its next hop from; nullptr when none
    // serves. Valid until the base changes.
    const route* route_to(const addr& dest, bool rif_only) const;
    // Whether a loss of lost would take some stored route: one whose
    // destination lost covers (what process_off removes when forced).
    bool covers_some(const addr& lost) const;
    // Calls fn with each route, in order.
    void foreach(const std::function<void(const route&)>& fn) const;

    // Appends the routes of DIR/RIP_Base (or RIP_Base.Tmp). When neither
    // opens, shifts the backup generations and throws Ex_Errno ("Can't open
    // base"). Malformed lines are reported and skipped.
    void load();
    // Parses one base line and appends its route; throws Ex_Arg.
    void add(const string& line);
    // Writes DIR/RIP_Base through RIP_Base.Tmp, keeping RIP_Base.Old.
    void save();
    // Whether load() was called in this run (the base is then written back
    // at the end of the run).
    bool loaded() const { return loaded_; }
    // Whether the base differs from its file: changed since it was loaded
    // or saved, or loaded from RIP_Base.Tmp, with unreadable lines, or from
    // a file not in the form saving writes (comments, blank lines, other
    // spacing or number forms, a line without a stamp).
    bool changed() const { return changed_; }

    void append(route r);
    std::size_t size() const { return live_count_; }
    // The i-th route in order (a walk over the base, for inspection).
    const route& at(std::size_t i) const;

private:
    // The route of one base line; throws Ex_Arg.
    static route parse_line(const string& line);
    // Appends the routes of the lines of in, read from the file name, and
    // counts those that could not be read; answers whether every line was
    // as saving writes it.
    bool read_lines(FILE* in, const string& name, int& unreadable);
    // Copies the base file as it was loaded to RIP_Base.Bad.
    void keep_unreadable_base(const string& loaded) const;
    // Calls fn with the slot of every route a pattern test against a may
    // match, in order; fn may remove the route of the slot it is given.
    void for_each_candidate(const addr& a, const std::function<void(uint32_t)>& fn) const;
    void remove_slot(uint32_t slot);
    // Drops the slots of removed routes once they outnumber the routes.
    void compact();

    // The routes in order; a removed route leaves a dead slot behind until
    // the next compaction, so slot numbers stay valid during a decision.
    route_slots routes_;
    std::vector<bool> live_;
    std::size_t live_count_ = 0;
    route_index index_;
    bool loaded_ = false;
    bool changed_ = false;
};
