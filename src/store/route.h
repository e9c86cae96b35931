// One route of the route base: destination, next hop, how long its
// advertisement travelled, hops, when it was stored and its flags; its line
// form, and the pattern test and rules the route decisions rest on.
#pragma once

#include <ctime>
#include <string>

#include "addr/addr.h"
#include "store/flag_set.h"
#include "store/rip.h"
#include "text/string.h"

// A broken-down duration; fields may be negative after the borrowing
// subtraction (each field borrows at most once).
struct transit_time {
    int seconds = 0;
    int minutes = 0;
    int hours = 0;
    int days = 0;
    int months = 0;
    int years = 0;
};

struct route {
    transit_time transit;
    int hops = 0;
    addr dest;
    addr via;
    long long stamp = 0;  // seconds since 1970: when the route was stored
    flag_set plus_flags;
    flag_set minus_flags;
    flag_set not_flags;
};

// "dest via d/m/y h:m:s hops stamp +plus -minus !not", addresses in full.
string route_line(const route& r);
// Appends the text of route_line(r) to line.
void append_route_line(std::string& line, const route& r);
// The pieces of that line: the transit time ("0/0/0 0:0:1") and the three
// flag lists ("+RIF -NA !").
void append_transit(std::string& line, const transit_time& t);
void append_route_flags(std::string& line, const route& r);

// local minus created, field by field from the seconds up, each field
// borrowing once from the next (days by 31, months by 12; years do not).
transit_time transit_between(const std::tm& local, const std::tm& created);

// ((((years*12 + months)*31 + days)*24 + hours)*60 + minutes)*60 + seconds.
long long transit_seconds(const transit_time& t);

// Whether the route destination dest and the address a overlap (some address
// could match both). When they do: dest_wider tells that dest covers a,
// a_wider that a covers dest (both when they are equal). Needs the own
// addresses (throws Ex_Arg from our_aka_matches when there are none).
bool compare_patterns(const addr& dest, const addr& a, bool& a_wider, bool& dest_wider);

// The route timed out: the advertisement aged `age` seconds was created more
// than DBTIMEOUT seconds after the route was stored.
bool route_timed_out(const route& r, std::time_t age, std::time_t now);

// Whether the advertisement beats the stored route: minus flags first (NA
// weighed when both have some), then a renewal by the route's own next hop,
// then time and hops. Writes its info lines.
bool rip_is_better(const route& r, const rip& ad, std::time_t now);
