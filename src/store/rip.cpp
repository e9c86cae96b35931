// The RIP record: type table, created time, written form and new RIP files.
// Reading a RIP file is in rip_reader.cpp.
#include "store/rip.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/filer.h"
#include "core/output.h"
#include "port/clock.h"
#include "port/files.h"
#include "text/exceptions.h"
#include "text/number.h"

namespace {

struct type_entry {
    const char* name;
    unsigned char code;
};

// Searched in this order; the two long AD names accept a flags line glued
// to the type line.
const type_entry type_table[] = {
    {"AD", RIP_AD},
    {"HI", RIP_HI},
    {"HACK", RIP_HACK},
    {"RRQ", RIP_RRQ},
    {"RACK", RIP_RACK},
    {"OFF", RIP_OFF},
    {"PING", RIP_PING},
    {"ADflags + -NA !", RIP_AD},
    {"ADflags + - !", RIP_AD},
    {"SEARCH", RIP_SEARCH},
};

struct field_range {
    int std::tm::*field;
    long long min;
    long long max;
};

// Day 1..31, month 1..12 (stored one less), years since 1900 up to 3000 AD.
const field_range date_fields[] = {
    {&std::tm::tm_mday, 1, 31}, {&std::tm::tm_mon, 1, 12}, {&std::tm::tm_year, 0, 1100}};
// Hours, minutes and seconds; 60 and 61 are leap seconds.
const field_range time_fields[] = {
    {&std::tm::tm_hour, 0, 23}, {&std::tm::tm_min, 0, 59}, {&std::tm::tm_sec, 0, 61}};

// Three numbers of word separated by separator, each within its range, into t.
bool read_fields(const string& word, char separator, const field_range (&fields)[3], std::tm& t) {
    long long values[3];
    if (separated_numbers(word, separator, values, 3) < 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (values[i] < fields[i].min || values[i] > fields[i].max) return false;
        t.*fields[i].field = static_cast<int>(values[i]);
    }
    return true;
}

}  // namespace

rip rip_from_this_node(unsigned char type) {
    rip r;
    r.type = type;
    r.from = r.to = r.creator = main_address;
    r.hops = 0;
    r.set_created(port::now());
    return r;
}

void add_this_node_to_path(rip& r) {
    r.path.insert(r.path.begin(), main_address);
    for (const addr& own : own_addresses) r.seenby.push_back(own);
}

int hop_count(const char* text) {
    long long n = 0;
    leading_number(text, n);
    if (n < 0) return 0;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

string rip_type_name(unsigned char code) {
    for (const type_entry& e : type_table)
        if (e.code == code) return e.name;
    if (code != RIP_NOP) print_error("Unknown RIP type value!");
    return "NOP";
}

unsigned char rip_type_value(const string& name) {
    string wanted = lower(name);
    for (const type_entry& e : type_table)
        if (wanted == lower(e.name)) return e.code;
    print_error("Unknown RIP type: " + name);
    return RIP_NOP;
}

rip::rip() = default;

namespace {

void append_flag_list(std::string& t, const char* sign, const flag_set& set) {
    t.append(sign);
    if (!set.empty()) t.append(flags_text(set).c_str());
}

void append_line(std::string& t, const char* keyword, const char* value) {
    t.append(keyword).append(" ").append(value).append("\n");
}

void append_address_line(std::string& t, const char* keyword, const addr& a) {
    t.append(keyword).append(" ");
    a.append_to(t);
    t.append("\n");
}

}  // namespace

// Built in one reserved buffer: a pass writes one for every link of every
// RIP it passes on.
std::string rip::text() const {
    std::string t;
    t.reserve(320 + 40 * (path.size() + seenby.size()));
    append_head(t);
    append_tail(t);
    return t;
}

std::string rip::head_text() const {
    std::string t;
    t.reserve(160);
    append_head(t);
    return t;
}

std::string rip::tail_text() const {
    std::string t;
    t.reserve(160 + 40 * (path.size() + seenby.size()));
    append_tail(t);
    return t;
}

void rip::append_head(std::string& t) const {
    append_line(t, "type", rip_type_name(type));
    append_address_line(t, "from", from);
    t.append("capas ");
    from.append_to(t);
    t.append(" RIF\n");
    append_address_line(t, "to", to);
    t.append("created ");
    append_decimal(t, created.tm_mday, '/');
    append_decimal(t, created.tm_mon + 1, '/');
    append_decimal(t, created.tm_year, ' ');
    append_decimal(t, created.tm_hour, ':');
    append_decimal(t, created.tm_min, ':');
    append_decimal(t, created.tm_sec, '\n');
}

void rip::append_tail(std::string& t) const {
    append_address_line(t, "creator", creator);
    append_flag_list(t, "flags +", plus_flags);
    append_flag_list(t, " -", minus_flags);
    append_flag_list(t, " !", not_flags);
    t.append("\n");
    if (type == RIP_AD) append_address_line(t, "ad", ad);
    if (type == RIP_OFF) append_address_line(t, "off", off);
    if (type == RIP_SEARCH) append_line(t, "search", search.c_str());
    if (type == RIP_AD || type == RIP_OFF || type == RIP_SEARCH) {
        t.append("hops ");
        append_decimal(t, hops, '\n');
    }
    for (const addr& a : path) append_address_line(t, "path", a);
    for (const addr& a : seenby) append_address_line(t, "seenby", a);
    for (const string& extra : extra_lines) t.append(extra.c_str()).append("\n");
}

void rip::save_to_file(FILE* out) const {
    const std::string t = text();
    std::fwrite(t.data(), 1, t.size(), out);
    // Buffered write errors show only once the buffer goes out.
    std::fflush(out);
    if (std::ferror(out)) throw Ex_Fail("rip::save_to_file", "Error saving RIP", "");
}

// A file that could not be written completely is removed again, so that no
// truncated RIP is sent on.
string rip::save_to_dir(const string& dir) const {
    string name = tempFileName(dir + "/rip?????.rip");
    FILE* out = port::open_stream(name.c_str(), "w");
    if (!out) throw Ex_Fail("rip::save_to_dir", "can't create file", name);
    try {
        save_to_file(out);
    } catch (const General_Ex&) {
        std::fclose(out);
        port::remove_file(name.c_str());
        throw;
    }
    if (std::fclose(out) != 0) {
        port::remove_file(name.c_str());
        throw Ex_Fail("rip::save_to_file", "Error saving RIP", "");
    }
    return name;
}

void rip::created_s(const string& text) {
    string date, time;
    if (!text.parse(date, time))
        throw Ex_Arg("rip::created_s", "RIP \"created\" line format incorrect", text);
    std::tm t = created;
    if (!read_fields(date, '/', date_fields, t))
        throw Ex_Arg("rip::created_s", "RIP date format incorrect", text);
    t.tm_mon -= 1;
    if (!read_fields(time, ':', time_fields, t))
        throw Ex_Arg("rip::created_s", "RIP time format incorrect", text);
    created = t;
}

void rip::set_created(std::time_t t) {
    std::tm local{};
    if (localtime_r(&t, &local)) created = local;
}

bool rip::created_time(std::time_t& out) const {
    std::tm t = created;
    t.tm_isdst = -1;
    std::time_t result = std::mktime(&t);
    if (result == static_cast<std::time_t>(-1)) return false;
    out = result;
    return true;
}

bool rip::created_by(std::time_t now, std::time_t& out) const {
    if (!created_time(out)) return false;
    if (out > now) out = now;
    return true;
}

namespace {

// The last aging done: a RIP passed on is aged by the same delay for link
// after link, and each aging is two local-time conversions. The time zone
// stays as it is for the whole run.
struct aging {
    std::tm from{};
    long seconds = 0;
    std::tm to{};
    bool representable = false;
    bool known = false;

    bool same(const std::tm& t, long s) const {
        return known && s == seconds && t.tm_sec == from.tm_sec && t.tm_min == from.tm_min &&
               t.tm_hour == from.tm_hour && t.tm_mday == from.tm_mday && t.tm_mon == from.tm_mon &&
               t.tm_year == from.tm_year;
    }
};

aging last_aging;

}  // namespace

// A created time the conversion cannot represent stays as it is.
void rip::age_by(long seconds) {
    if (!last_aging.same(created, seconds)) {
        last_aging.from = created;
        last_aging.seconds = seconds;
        std::time_t t;
        last_aging.representable = created_time(t);
        if (last_aging.representable) {
            set_created(t - seconds);
            last_aging.to = created;
        }
        last_aging.known = true;
        return;
    }
    if (last_aging.representable) created = last_aging.to;
}

bool rip::seen_by(const addr& a) const {
    for (const addr& e : seenby)
        if (matches(e, a)) return true;
    return false;
}
