// FTN addresses and address patterns: zone:net/node.point@domain, any number
// may be the wildcard -1 ('*'). Parsing with defaults from the main address,
// the text form, value order (domain first), pattern matching, wildness
// levels for link rules and the test whether an address is one of ours.
#pragma once

#include <string>
#include <string_view>

#include <vector>

#include "text/string.h"

// A domain label compared by the domain rules: split at the first '.', lowered;
// when either side has no rest only the first labels count.
class domain_name : public string {
public:
    domain_name() = default;
    domain_name(const string& s) : string(s) {}
    domain_name(const char* s) : string(s) {}
    int compare_kind() const override { return 2; }
};

class addr {
public:
    addr() = default;
    explicit addr(const string& text);  // throws Ex_Arg
    addr(const addr& other);
    addr& operator=(const addr& other);

    // Completes an empty domain and zero zone or net from the main address.
    void fill_defaults();
    string to_string() const;
    // Appends the text of to_string() to out.
    void append_to(std::string& out) const;
    bool is_wild_domain() const;

    int zone = 0;
    int net = 0;
    int node = 0;
    int point = 0;
    domain_name domain;
};

// The domain "*", compared by the domain rules (so "*.net" equals it too).
const domain_name& wildcard_domain();

// The address in text, as addr(string) reads it; the plain form
// "zone:net/node.point@domain" is read in place, without a copy.
addr read_address(std::string_view text);

// An address from a file field that must hold exactly one word: a blank, a
// tab or a control character anywhere in the text makes it an invalid
// address (Ex_Arg), even where the parser would ignore the rest.
addr word_address(const string& text);

bool operator==(const addr& a, const addr& b);
inline bool operator!=(const addr& a, const addr& b) { return !(a == b); }
bool operator<(const addr& a, const addr& b);

// The largest number of an address part (zone, net, node or point).
const int max_address_number = 65535;

// One address number: '*' gives -1; otherwise leading decimal digits, which
// must not exceed max_address_number (Ex_Arg).
int aatoi(const string& text);
// "*" for -1, else the decimal number.
string component_text(int n);

// Pattern match of a against pattern; a pattern point 0 matches every point.
bool matches(const addr& pattern, const addr& a);

// Wildness levels: 0 none, 1 POINT, 2 NODE, 3 NET, 4 ZONE, 5 DOMAIN.
using wildness_level = unsigned char;
wildness_level wildness(const string& word);  // throws Ex_Arg
bool fits(wildness_level level, const addr& a);

// True when a belongs to this node (matches one of the own addresses).
bool our_aka_matches(const addr& a);  // throws Ex_Arg when none are defined

// The first own address; the default address until the configuration is read.
extern addr main_address;
// Every own address (ADDRESS, AKA), in configuration order.
extern std::vector<addr> own_addresses;
