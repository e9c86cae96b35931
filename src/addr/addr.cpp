// Address parsing, text form, comparison and matching; see addr.h.
#include "addr/addr.h"

#include <string>

#include <cctype>

#include "core/output.h"
#include "text/exceptions.h"
#include "text/number.h"

addr main_address;
std::vector<addr> own_addresses;

namespace {

const char* const parse_where = "addr::addr( string )";

// A domain is written out as it is, into lines of the route base and the
// route file, and read back: it must stay one word, and hold none of the
// characters that separate the parts of an address.
bool usable_domain(const string& domain) {
    if (holds_blank_or_control(domain)) return false;
    for (const char* p = domain.c_str(); *p; ++p)
        if (*p == '#' || *p == '@' || *p == ':' || *p == '/') return false;
    return true;
}

// Splits text at the first sep: before is taken unchanged, after is stripped.
bool split_at(const string& text, char sep, string& before, string& after) {
    return text.parse(before, sep, after) != 0;
}

// One number of the plain form: digits up to `end`, within range. p moves
// past `end`.
bool plain_number(std::string_view text, size_t& p, char end, int& value) {
    size_t start = p;
    long v = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        if ((v = v * 10 + (text[p] - '0')) > max_address_number) return false;
    if (p == start || p == text.size() || text[p] != end) return false;
    ++p;
    value = static_cast<int>(v);
    return true;
}

bool plain_domain_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u > ' ' && u != 127 && c != '#' && c != '@' && c != ':' && c != '/';
}

// The domain of a parsed address, sharing the text of the main address's or
// of the last one read when it is the same: a base holds many routes, and
// their domains are a few.
domain_name shared_domain(std::string_view text) {
    static domain_name last;
    if (text == std::string_view(main_address.domain.c_str(), main_address.domain.length()))
        return main_address.domain;
    if (text != std::string_view(last.c_str(), last.length())) last = domain_name(string(text));
    return last;
}

// The plain form "zone:net/node.point@domain" with numbers of digits only
// and a usable domain, read in place: the same address as the general
// parser below gives. False for anything else.
bool read_plain(std::string_view text, addr& out) {
    addr a;
    size_t p = 0;
    if (!plain_number(text, p, ':', a.zone) || !plain_number(text, p, '/', a.net) ||
        !plain_number(text, p, '.', a.node) || !plain_number(text, p, '@', a.point))
        return false;
    std::string_view domain = text.substr(p);
    if (domain.empty()) return false;
    for (char c : domain)
        if (!plain_domain_char(c)) return false;
    a.domain = shared_domain(domain);
    a.fill_defaults();
    out = a;
    return true;
}

}  // namespace

addr read_address(std::string_view text) {
    addr a;
    if (read_plain(text, a)) return a;
    return addr(string(text));
}

addr::addr(const string& text) {
    if (read_plain(std::string_view(text.c_str()), *this)) return;
    string rest = text, part;
    bool domain_seen = false, zone_seen = false, net_seen = false;
    bool node_seen = false, point_seen = false;
    string after;
    if (split_at(rest, '#', part, after)) {
        domain = part;
        domain_seen = true;
        rest = after;
    }
    if (split_at(rest, ':', part, after)) {
        zone = aatoi(part);
        zone_seen = true;
        rest = after;
    }
    if (split_at(rest, '/', part, after)) {
        net = aatoi(part);
        net_seen = true;
        rest = after;
    }
    if (split_at(rest, '@', part, after)) {
        if (domain_seen) print_error("More than one domain in address " + text);
        domain = after;
        domain_seen = true;
        rest = part;
    }
    if (split_at(rest, '.', part, after)) {
        point = aatoi(after);
        point_seen = true;
        rest = part;
    }
    if (!rest.empty()) {
        node = aatoi(rest);
        node_seen = true;
    } else if (domain_seen || zone_seen || net_seen) {
        throw Ex_Arg(parse_where, "Invalid argument",
                     "Domain/zone/net without node number: " + text);
    }
    fill_defaults();
    if ((!node_seen && !point_seen) || !usable_domain(domain))
        throw Ex_Arg(parse_where, "Invalid argument", "Invalid address " + text);
}

addr word_address(const string& text) {
    if (holds_blank_or_control(text))
        throw Ex_Arg(parse_where, "Invalid argument", "Invalid address " + text);
    return addr(text);
}

addr::addr(const addr& other)
    : zone(other.zone), net(other.net), node(other.node), point(other.point), domain(other.domain) {
    fill_defaults();
}

addr& addr::operator=(const addr& other) {
    zone = other.zone;
    net = other.net;
    node = other.node;
    point = other.point;
    domain = other.domain;
    fill_defaults();
    return *this;
}

void addr::fill_defaults() {
    if (domain.empty()) domain = main_address.domain;
    if (domain.empty()) domain = "fidonet";
    if (zone == 0) zone = main_address.zone;
    if (net == 0) net = main_address.net;
}

namespace {

void append_component(std::string& text, int n) {
    if (n == -1) {
        text += '*';
        return;
    }
    append_decimal(text, n);
}

}  // namespace

// Built in one buffer: written for every route of every base saved.
string addr::to_string() const {
    std::string text;
    text.reserve(32 + static_cast<size_t>(domain.length()));
    append_to(text);
    return text.c_str();
}

void addr::append_to(std::string& text) const {
    append_component(text, zone);
    text += ':';
    append_component(text, net);
    text += '/';
    append_component(text, node);
    text += '.';
    append_component(text, point);
    text += '@';
    text += domain.c_str();
}

bool addr::is_wild_domain() const { return string(domain) == "*"; }

int aatoi(const string& text) {
    if (text[0] == '*') return -1;
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        throw Ex_Arg("aatoi", "Invalid argument", "Non-digit in number " + text);
    long long value = 0;
    if (!leading_number_in(text, 0, max_address_number, value))
        throw Ex_Arg("aatoi", "Invalid argument", "Number out of range in " + text);
    return static_cast<int>(value);
}

string component_text(int n) {
    if (n == -1) return "*";
    string s;
    s.print("%d", n);
    return s;
}

bool operator==(const addr& a, const addr& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point &&
           a.domain == b.domain;
}

bool operator<(const addr& a, const addr& b) {
    if (a.domain < b.domain) return true;
    if (!(a.domain == b.domain)) return false;
    if (a.zone != b.zone) return a.zone < b.zone;
    if (a.net != b.net) return a.net < b.net;
    if (a.node != b.node) return a.node < b.node;
    return a.point < b.point;
}

const domain_name& wildcard_domain() {
    static const domain_name wildcard("*");
    return wildcard;
}

// The numbers first: they settle most tests, and far more cheaply.
bool matches(const addr& pattern, const addr& a) {
    auto fits_number = [](int p, int v) { return p == -1 || p == v; };
    if (!fits_number(pattern.zone, a.zone) || !fits_number(pattern.net, a.net) ||
        !fits_number(pattern.node, a.node))
        return false;
    if (!(pattern.point == -1 || pattern.point == 0 || pattern.point == a.point)) return false;
    return pattern.domain == wildcard_domain() || pattern.domain == a.domain;
}

wildness_level wildness(const string& word) {
    static const char* const words[] = {"POINT", "NODE", "NET", "ZONE", "DOMAIN"};
    string w = upper(word);
    for (int i = 0; i < 5; ++i)
        if (w == words[i]) return static_cast<wildness_level>(i + 1);
    throw Ex_Arg("wildness::wildness( string s )", "Invalid argument", "Unknown wildness: " + word);
}

bool fits(wildness_level level, const addr& a) {
    switch (level) {
        case 5:
            if (!(a.domain == wildcard_domain())) return false;
            [[fallthrough]];
        case 4:
            if (a.zone != -1) return false;
            [[fallthrough]];
        case 3:
            if (a.net != -1) return false;
            [[fallthrough]];
        case 2:
            if (a.node != -1) return false;
            [[fallthrough]];
        case 1: return a.point == -1 || a.point == 0;
        default: return true;
    }
}

bool our_aka_matches(const addr& a) {
    if (own_addresses.empty()) throw Ex_Arg("our_aka_matches", "No our addresses defined", "");
    addr copy = a;
    for (const addr& own : own_addresses)
        if (matches(own, copy)) return true;
    return false;
}
