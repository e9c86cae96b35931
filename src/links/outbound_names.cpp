// Outbound list names of the four layouts; see outbound_names.h.
#include "links/outbound_names.h"

#include "core/config.h"

namespace {

// Turns an address and the hold flag into a list path plus the directories leading to it, reading
// the configured roots but creating nothing. The layout builders share the helpers for number
// fields, flavour letter, domain label and base-32 digits, and differ in how they join the
// results. Each builder puts a parent directory before its child in dirs, so creating them in that
// order works.
string formatted(const char* format, int a, int b) {
    string s;
    s.print(format, a, b);
    return s;
}

string formatted(const char* format, int a) {
    string s;
    s.print(format, a);
    return s;
}

char flavour(bool hold, bool lower_case) {
    if (lower_case) return hold ? 'h' : 'd';
    return hold ? 'H' : 'D';
}

}  // namespace

string domain_label(const string& domain) {
    string label, rest;
    domain.parse(label, '.', rest);
    return label;
}

void append_base32(string& text, int value, int digits) {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    value %= 32767;
    if (digits > 3) digits = 3;
    char out[4] = {};
    // Digit i sits 5 * (digits - 1 - i) bits up: 5020 in three digits gives 4, 28, 28, so "4SS".
    // With at most three digits the last char of out stays zero and ends the text.
    for (int i = 0; i < digits; ++i) out[i] = alphabet[(value >> (5 * (digits - 1 - i))) & 31];
    text += out;
}

// Another domain, or another zone of the main domain, gets its own
// directory with the zone as a three-digit hex suffix.
outbound_list bink_list(const addr& to, bool hold) {
    outbound_list list;
    list.dirs.push_back(cfg.BINKOUTBOUND);
    string dir = cfg.BINKOUTBOUND + "/";
    bool other_domain = to.domain != main_address.domain;
    dir += other_domain ? domain_label(to.domain) : cfg.BINKOUTBOUNDDEFAULT;
    // The modulus keeps the suffix at three hex digits: zone 10 gives ".00a", 4095 gives ".000".
    if (other_domain || to.zone != main_address.zone) dir += formatted(".%03x", to.zone % 4095);
    list.dirs.push_back(dir);
    list.name = dir + formatted("/%04x%04x", to.net, to.node);
    if (to.point != 0) {
        // The node's name becomes a directory for its points before the point's own name is added,
        // so 2:5020/100.5 ends in "139c0064.pnt/00000005".
        list.name += ".pnt";
        list.dirs.push_back(list.name);
        list.name += formatted("/0000%04x", to.point);
    }
    list.name += formatted(".%clo", flavour(hold, true));
    return list;
}

outbound_list hpfs_list(const addr& to, bool hold) {
    outbound_list list;
    list.dirs.push_back(cfg.HPFSOUTBOUND);
    list.name = cfg.HPFSOUTBOUND + "/" + domain_label(to.domain);
    list.name += formatted(".%d.%d", to.zone, to.net) + formatted(".%d.%d", to.node, to.point);
    list.name += formatted(".%cLO", flavour(hold, false));
    return list;
}

outbound_list tmail_fat_list(const addr& to, bool hold) {
    string box = "/";
    append_base32(box, to.zone, 2);
    append_base32(box, to.net, 3);
    append_base32(box, to.node, 3);
    box += ".";
    append_base32(box, to.point, 2);
    // Two digits for the point leave room for the H within a three-character extension: ".00"
    // becomes ".00H".
    if (hold) box += "H";
    outbound_list list;
    list.dirs = {cfg.TMAILFILEBOXESFAT, cfg.TMAILFILEBOXESFAT + box};
    list.name = cfg.TMAILFILEBOXESFAT + box + "/TOBESENT.$$$";
    return list;
}

outbound_list tmail_hpfs_list(const addr& to, bool hold) {
    string box = formatted("/%d.%d", to.zone, to.net) + formatted(".%d.%d", to.node, to.point);
    if (hold) box += "H";
    outbound_list list;
    list.dirs = {cfg.TMAILFILEBOXESHPFS, cfg.TMAILFILEBOXESHPFS + box};
    list.name = cfg.TMAILFILEBOXESHPFS + box + "/TOBESENT.$$$";
    return list;
}
