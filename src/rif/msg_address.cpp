// Reading a message's origin and destination; see msg_address.h.
#include "rif/msg_address.h"

#include <cctype>

#include "core/output.h"
#include "port/file_handle.h"
#include "rif/msg_header.h"
#include "rif/msg_kludges.h"
#include "text/exceptions.h"

namespace {

// The function name carried by the exceptions raised here; error lines print it first.
const char* const where = "get_mail_addr";
const int max_number = 65535;
const int max_domain_length = 64;

// Reads a decimal number of 0..65535 at p and moves p past it.
bool read_number(const char*& p, int& out) {
    // At least one digit is required, so an empty text or a sign is refused. The cast is needed
    // because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        // Checked after every digit, so value never exceeds 655359 and cannot overflow however
        // long the number is. On failure `out` keeps its old value.
        if (value > max_number) return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Accepts 1 to 64 letters, digits, dots, hyphens and underscores, and nothing else.
bool valid_domain(const char* text) {
    int n = 0;
    for (; text[n]; ++n) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return n > 0 && n <= max_domain_length;
}

// zone:net/node[.point][@domain], numbers and domain checked as above.
bool parse_address(const string& word, addr& out) {
    // The chain stops at the first mismatch, so p never steps past the terminating zero.
    // "2:5030/4.5@fidonet" gives zone 2, net 5030, node 4, point 5 and domain "fidonet".
    const char* p = word.c_str();
    addr a;
    if (!read_number(p, a.zone) || *p++ != ':' || !read_number(p, a.net) || *p++ != '/' ||
        !read_number(p, a.node))
        return false;
    if (*p == '.' && !read_number(++p, a.point)) return false;
    if (*p == '@') {
        // The domain must fill the rest of the word, so no check for trailing text is needed on
        // this path.
        if (!valid_domain(++p)) return false;
        a.domain = p;
    } else if (*p != '\0') {
        return false;
    }
    a.fill_defaults();
    // Assigned only after everything parsed: a refused word leaves `out` as it was.
    out = a;
    return true;
}

// What the kludges of one message said.
struct kludge_addresses {
    explicit kludge_addresses(const string& file) : file(file) {}

    // The error line for an INTL or DOMAIN value with too few words.
    void unparsable(const string& value) const {
        print_error("Unparsable intl " + controls_masked(value) + " (" + file + ")");
    }
    // Ex_Arg naming the kludge, its value and the message.
    [[noreturn]] void refuse(const char* problem, const char* kludge, const string& value) const {
        throw Ex_Arg(
            where, string(problem) + " in " + kludge + " kludge: " + controls_masked(value), file);
    }
    addr address(const string& word, const char* kludge, const string& value) const {
        addr a;
        if (!parse_address(word, a)) refuse("Invalid address", kludge, value);
        return a;
    }
    domain_name domain(const string& word, const string& value) const {
        if (!valid_domain(word.c_str())) refuse("Invalid domain", "DOMAIN", value);
        return domain_name(word);
    }
    // The value's leading decimal number; what follows it is not looked at.
    // A value that does not begin with a digit holds no point number.
    int point(const string& value, const char* kludge) const {
        const char* p = value.c_str();
        int n = 0;
        if (!read_number(p, n)) refuse("Invalid point number", kludge, value);
        return n;
    }

    string file;
    bool intl_seen = false;
    bool domain_seen = false;
    // Both pairs are kept apart, so the choice between them does not depend on the order of the
    // kludges.
    addr intl_from, intl_to, domain_from, domain_to;
    int from_point = 0;
    int to_point = 0;
};

// Too few words only give an error line and leave intl_seen unset, so a DOMAIN kludge can still
// supply the addresses; a malformed address throws and ends the scan.
void take_intl(const string& value, kludge_addresses& k) {
    string dest, orig;
    if (!value.parse(dest, orig)) {
        k.unparsable(value);
        return;
    }
    k.intl_to = k.address(dest, "INTL", value);
    k.intl_from = k.address(orig, "INTL", value);
    k.intl_seen = true;
}

// Expects four words, as in "fidonet 2:5030/4 fidonet 2:5020/1": the destination's domain and
// address, then the origin's.
void take_domain(const string& value, kludge_addresses& k) {
    string dest_domain, dest, orig_domain, orig, rest;
    if (!value.parse(dest_domain, rest) || !rest.parse(dest, rest) ||
        !rest.parse(orig_domain, orig)) {
        k.unparsable(value);
        return;
    }
    addr to = k.address(dest, "DOMAIN", value);
    addr from = k.address(orig, "DOMAIN", value);
    // The separate domain word replaces whatever domain the address itself gave.
    to.domain = k.domain(dest_domain, value);
    from.domain = k.domain(orig_domain, value);
    k.domain_to = to;
    k.domain_from = from;
    k.domain_seen = true;
}

// Names match in either case, and other kludges are passed over. A repeated kludge overwrites the
// earlier one.
void take_kludge(const string& name, const string& value, kludge_addresses& k) {
    string kind = lower(name);
    if (kind == "intl")
        take_intl(value, k);
    else if (kind == "domain")
        take_domain(value, k);
    else if (kind == "fmpt")
        k.from_point = k.point(value, "FMPT");
    else if (kind == "topt")
        k.to_point = k.point(value, "TOPT");
}

// The loop has no other normal end than Ex_EOF; an Ex_Arg about a bad value goes through to the
// caller.
kludge_addresses read_kludges(port::file_handle& f, const string& file) {
    kludge_addresses k(file);
    msg_text_reader in(f);
    string name, value;
    try {
        for (;;) {
            next_kludge(in, name, value);
            take_kludge(name, value, k);
        }
    } catch (const Ex_EOF&) {
        // the end of the text ends the scan
    }
    return k;
}

}  // namespace

// Subject and attribute are set before the kludges are read, from and to only after they proved
// usable, so a throw leaves the caller's addresses unchanged.
void get_mail_addr(const string& file, addr& from, addr& to, string& subject, uint16_t& attribute) {
    port::file_handle f;
    throw_if_errno(f.open(file.c_str(), port::open_mode::read_only), where, "Can't open " + file);
    msg_header header;
    get_header(f, header, file);
    subject = header.subject();
    attribute = header.attribute();
    kludge_addresses k = read_kludges(f, file);
    f.close();
    // FMPT and TOPT do not count here, since they give points but no zone.
    if (!k.intl_seen && !k.domain_seen)
        throw Ex_Fail(where, "No DOMAIN or INTL kludge in message, unknown zone", file);
    // DOMAIN wins when both kinds are present.
    from = k.domain_seen ? k.domain_from : k.intl_from;
    to = k.domain_seen ? k.domain_to : k.intl_to;
    // A header that disagrees only causes a warning; the addresses of the kludges are used.
    if (from.net != header.orig_net() || from.node != header.orig_node() ||
        to.net != header.dest_net() || to.node != header.dest_node())
        print_warning("Zonegateing is nor supported neither required with VASK");
    // Points come from FMPT and TOPT alone, 0 without them, and replace a point written in the
    // address.
    from.point = k.from_point;
    to.point = k.to_point;
}
