// RIP bundles: the RIP files written for links during a run, grouped by
// link. At the end of the run each link's files are packed by ZIPCMD into
// one bundle "riz?????.riz" in DIR/out and the bundle is delivered; when
// packing fails the RIP files are delivered one by one instead.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "text/string.h"

class RipZip {
public:
    // Opens the bundle for `to`; its name is chosen now, in DIR/out.
    explicit RipZip(const addr& to);

    // Packs the bundle; answers whether it was packed. On failure the error
    // is reported and every RIP file is delivered by itself; the bundle
    // name is not delivered. The RIP list is empty afterwards.
    bool zip();
    // Runs ZIPCMD, its words then the bundle name and the RIP names, without
    // a shell. Ex_Fail "can't zip" when it cannot start, ends with a status
    // other than 0 or leaves no bundle.
    void do_zip() const;

    string riz_name;
    std::vector<string> ripnames_v;
    addr address;
};

class zip_list {
public:
    zip_list() = default;
    zip_list(const zip_list&) = delete;
    zip_list& operator=(const zip_list&) = delete;

    // Adds the RIP file name to the bundle of `to`, opening one if needed.
    void add(const string& name, const addr& to);
    // Packs and delivers every bundle in the order opened; each bundle leaves
    // the list as it is handled. A failed fallback delivery is reported and
    // makes it throw Ex_Fail "error in zip" at the end; a failed delivery of
    // a bundle leaves at once.
    void send();

    const std::vector<RipZip>& bundles() const { return list; }

private:
    std::vector<RipZip> list;
};

// The words of ZIPCMD (split at blanks and tabs).
std::vector<string> zip_command_words(const string& command);
