// One routing information packet: the in-memory record, its text file form
// (read and written), the RIP type table and naming of new RIP files.
//
// Its code: rip.cpp (the record, writing, the type table), rip_reader.cpp
// (reading a RIP file).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "addr/addr.h"
#include "store/flag_set.h"
#include "text/string.h"

enum rip_type : unsigned char {
    RIP_NOP = 0,
    RIP_AD = 1,
    RIP_HI = 2,
    RIP_HACK = 3,
    RIP_RRQ = 4,
    RIP_RACK = 5,
    RIP_OFF = 6,
    RIP_PING = 7,
    RIP_SEARCH = 8,
};

class rip {
public:
    rip();

    // Fills the record from a RIP file; throws Ex_Fail / Ex_Arg. Lines of more
    // than 198 characters are read in pieces of 199.
    void load(const string& name);
    // The record as the text of a RIP file: its head (type, from, capas, to
    // and created), then its tail (the rest).
    std::string text() const;
    std::string head_text() const;
    std::string tail_text() const;
    // Writes the record; throws Ex_Fail ("Error saving RIP") on a failed stream.
    void save_to_file(FILE* out) const;
    // Writes the record into a new file dir + "/rip?????.rip"; returns its name.
    string save_to_dir(const string& dir) const;

    void created_s(const string& text);  // throws Ex_Arg
    void set_created(std::time_t t);
    // created as a time_t by the local-time conversion; false when the
    // conversion cannot represent it.
    bool created_time(std::time_t& out) const;
    // The same, but never later than now: a RIP from a creator whose clock
    // runs ahead of ours was made just now, not in the future.
    bool created_by(std::time_t now, std::time_t& out) const;
    // The RIP looks `seconds` older; an unrepresentable created stays as is.
    void age_by(long seconds);
    // True when an entry of seenby (the pattern) matches a.
    bool seen_by(const addr& a) const;

    std::tm created{};
    int hops = 0;
    addr ad;
    addr off;
    string search;
    addr from;
    addr to;
    addr creator;
    unsigned char type = RIP_NOP;
    string capas;
    flag_set plus_flags;
    flag_set minus_flags;
    flag_set not_flags;
    std::vector<addr> path;
    std::vector<addr> seenby;
    std::vector<string> extra_lines;

private:
    void append_head(std::string& t) const;
    void append_tail(std::string& t) const;
};

// A new RIP of the given type made by this node now: from, to and creator
// are the main address, no hops yet.
rip rip_from_this_node(unsigned char type);
// Marks r as passing this node: the main address at the front of its path,
// every own address, in configuration order, at the end of its seen-by list.
void add_this_node_to_path(rip& r);

// A hop count as written in a RIP or the route base: the leading decimal
// number, below 0 read as 0 and above the int range as its largest value.
int hop_count(const char* text);

string rip_type_name(unsigned char code);
unsigned char rip_type_value(const string& name);
