// RIP bundles: the RIPs made for links during a run, grouped by link. When
// they are sent each link's RIPs are packed into one bundle "riz?????.riz"
// in DIR/out and the bundle is delivered; when packing fails the RIPs are
// delivered one by one instead. Without ZIPCMD the RIPs are held in memory
// and packed in-process (members "rip?????.rip", deflated); with it they
// are files in DIR/out, packed by that program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addr/addr.h"
#include "port/clock.h"
#include "port/zip_archive.h"
#include "text/string.h"

class RipZip {
public:
    // Opens the bundle for `to`; its name is chosen now, in DIR/out.
    explicit RipZip(const addr& to);

    // Packs the bundle; answers whether it was packed. On failure the error
    // is reported and every RIP is delivered by itself (a RIP held in memory
    // written to a file in DIR/out first); the bundle name is not
    // delivered. The RIP lists are empty afterwards.
    bool zip();
    // Packs the RIPs held in memory into the bundle; Ex_Fail "can't zip".
    void zip_in_process() const;
    // Runs ZIPCMD, its words then the bundle name and the RIP names, without
    // a shell. Ex_Fail "can't zip" when it cannot start, ends with a status
    // other than 0 or leaves no bundle.
    void do_zip() const;

    string riz_name;
    std::vector<string> ripnames_v;         // RIP files, for ZIPCMD
    std::vector<port::zip_member> members;  // RIPs held in memory
    std::size_t held_bytes = 0;             // their size
    addr address;
};

// Removes the bundles a killed run left half written in DIR/out.
void remove_unfinished_bundles();

class zip_list {
public:
    zip_list() = default;
    zip_list(const zip_list&) = delete;
    zip_list& operator=(const zip_list&) = delete;

    // Adds the RIP file name to the bundle of `to`, opening one if needed.
    void add(const string& name, const addr& to);
    // Adds a RIP held in memory (its text) to the bundle of `to`. Once that
    // bundle holds held_limit bytes it is promised, packed and delivered at
    // once (the errors of zip and deliver pass through).
    void add_text(std::string text, const addr& to) {
        add_text(std::string(), std::move(text), to);
    }
    // The same for the RIP whose text is head and then tail: a RIP passed on
    // to every link differs between them only in its head, so the tail is
    // deflated once and serves every bundle while the same tail comes in.
    void add_text(std::string head, std::string tail, const addr& to);
    static constexpr std::size_t held_limit = 256 * 1024;
    // Packs and delivers every bundle in the order opened; each bundle leaves
    // the list as it is handled. The bundles are promised in "Attach.Pnd"
    // before they are packed, and the promise of one that could not be
    // packed is given up. A failed fallback delivery is reported and
    // makes it throw Ex_Fail "error in zip" at the end; a failed delivery of
    // a bundle leaves at once.
    void send();

    const std::vector<RipZip>& bundles() const { return list; }

private:
    RipZip& bundle_for(const addr& to);
    std::shared_ptr<const port::deflated_text> deflated_tail(std::string tail);
    std::vector<RipZip> list;
    std::shared_ptr<const port::deflated_text> last_tail_;  // the tail deflated last
    // Numbers the members; it starts at a number of the clock, as new file
    // names do.
    unsigned member_count_ = static_cast<unsigned>(port::now());
};

// The words of ZIPCMD (split at blanks and tabs).
std::vector<string> zip_command_words(const string& command);
