// The link set: "links.cfg" (the operator's list of links and their rules)
// and "links.dat" (what was learned from their PINGs), both in DIR. Loaded on
// first use; the end of the run writes "links.dat" back if it was loaded.
// The application object derives from it and supplies the sending of one
// RIP to one link.
//
// Its code: links.cpp (the link set and the offers), links_cfg.cpp
// (reading "links.cfg"), links_dat.cpp (the link base "links.dat").
#pragma once

#include <vector>

#include "links/link.h"
#include "store/rip.h"
#include "text/string.h"

class links {
public:
    links() = default;
    virtual ~links();
    links(const links&) = delete;
    links& operator=(const links&) = delete;

    // First call: load_user, mark loaded, load_base; later calls do nothing.
    void ensure_loaded();
    void load_user();            // DIR/links.cfg; throws Ex_Errno / Ex_Arg
    void add_user(string line);  // one "links.cfg" line; throws Ex_Arg
    void load_base();            // DIR/links.dat, else DIR/links1.dat
    void add_base(string line);  // one "links.dat" line; throws Ex_Arg
    void save_base();            // via DIR/links1.dat; throws Ex_Errno

    // The first link whose address is r.from is copied to out; answers its
    // IN rules' verdict. Unknown sender: notice line, false. Needs loaded.
    bool check_in(const rip& r, vask::link& out) const;
    // True when r.from is the address of some link. Needs loaded.
    bool not_from_link(const rip& r) const;
    // Records an incoming PING: flags, capabilities, delays, average line.
    void got_ping(const rip& r);

    // Offers r to every link in order through send_rip_to_link, which
    // copies what it changes; failures are reported and summed up as Ex_Fail
    // "Some link failed" after the last link.
    void foreach(const rip& r, bool check);
    // Sends a fresh PING from the main address to every link.
    void ping();

    // Writes r for l unless refused. The application supplies it; a link set
    // on its own has nowhere to put RIPs and fails with Ex_Fail.
    virtual void send_rip_to_link(const rip& r, const vask::link& l, bool check);

    // Links that "links.dat" did not know: added to "links.cfg" since the last
    // run, or back after being taken away. None while "links.dat" holds no
    // line yet: a node that has learned nothing announces itself.
    std::vector<const vask::link*> new_links() const;

    std::vector<vask::link> records;  // in "links.cfg" order, duplicates kept
    bool loaded = false;
    bool link_base_read = false;  // "links.dat" (or "links1.dat") held a line

private:
    void require_loaded(const char* where) const;
};
