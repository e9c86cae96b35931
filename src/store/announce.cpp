// The node's own announcements; see announce.h.
#include "store/announce.h"

#include <climits>
#include <cstdio>

#include "core/config.h"
#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/stamp_file.h"
#include "core/text_file.h"
#include "port/clock.h"
#include "port/files.h"
#include "store/rip.h"
#include "text/exceptions.h"
#include "text/number.h"

namespace {

const long long seconds_per_day = 86400;
const long long seconds_per_hour = 3600;
const long long max_hops = 65535;

string stamp_name() { return home_files::path(home_files::announce_stamp); }

// A new AD RIP from this node for address a, made by a itself.
rip own_ad(const addr& a) {
    rip r = rip_from_this_node(RIP_AD);
    r.ad = a;
    r.creator = a;
    return r;
}

// '!' number [unit]: the RIP is made to look older by days ('d') or hours.
// It cannot be made older than 1970: such a line is refused.
void age_modifier(const string& word, std::time_t& when) {
    long long amount = 0;
    const char* unit = nullptr;
    // The number starts after the '!'. A word without one, such as a bare "!", is reported and
    // dropped while the rest of the line still counts; only an age out of range refuses the line.
    if (!leading_number(word.c_str() + 1, amount, &unit)) {
        print_error("Unknown modifier " + word);
        return;
    }
    if (amount < 0) {
        print_error("Negative time, funny: " + word);
        return;
    }
    // Any unit other than 'd' or 'D' counts as hours, a missing one too: "!5" is five hours.
    long long factor = *unit == 'd' || *unit == 'D' ? seconds_per_day : seconds_per_hour;
    // Dividing the time instead of multiplying the amount avoids an overflow with huge numbers.
    // With when at 1700000000 the limit is 19675 days: "!19675d" passes, "!19676d" throws. Earlier
    // '!' words have already lowered when, so the limit holds for their sum.
    if (amount > when / factor) throw Ex_Arg("announce_line", "Time out of range", word);
    when -= static_cast<std::time_t>(amount * factor);
}

// '&' number: added to the hop count; a number beyond the largest hop count
// refuses the line.
void hops_modifier(const string& word, int& hops) {
    long long amount = 0;
    leading_number(word.c_str() + 1, amount);
    if (amount < 0) {
        print_error("Negative hops, funny: " + word);
        return;
    }
    if (amount > max_hops) throw Ex_Arg("announce_line", "Hops out of range", word);
    // Several '&' words add up, "&2 &3" giving 5, while the range check above looks at each word
    // alone. The sum is formed in long long and held at INT_MAX so that the int cannot overflow.
    long long sum = static_cast<long long>(hops) + amount;
    hops = sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

void apply_modifier(const string& word, rip& r, std::time_t& when) {
    switch (word[0]) {
        case '!': age_modifier(word, when); break;
        case '&': hops_modifier(word, r.hops); break;
        // A length of 0 takes the rest of the word: "-2:5020/7" adds 2:5020/7. A bad address
        // throws and so refuses the whole line.
        case '-': r.seenby.push_back(addr(word.substr(1, 0))); break;
        default: print_error("Unknown modifier " + word); break;
    }
}

}  // namespace

bool file_is_newer(const string& name, std::time_t t) {
    std::time_t modified = 0;
    int err = port::file_mtime(name.c_str(), modified);
    if (err) throw Ex_Errno("file_is_newer", "Can't stat file " + name, err);
    // Strictly later: a file modified in the very second of t does not count as newer.
    return t < modified;
}

bool announce_due() {
    std::time_t now = port::now();
    // Stays -1 when the stamp file exists but holds no usable number. The period test is then
    // skipped, and any "*.ad" file modified since 1970 makes an announcement due.
    long long last = -1;
    if (!read_stamp_file(stamp_name(), last)) {
        print_warning("No annonce time stamp found. Running for the first time?");
        return true;
    }
    // The period must be exceeded, not just reached: with 604800 a stamp of exactly that age is
    // not yet due, one a second older is.
    if (last != -1 && last < static_cast<long long>(now) - cfg.ANNOUNCEPERIOD) {
        print_info("Initiating regular announce");
        return true;
    }
    for (filer ad_files(cfg.DIR, "*.ad"); ad_files.valid(); ad_files.next()) {
        if (file_is_newer(ad_files.name(), static_cast<std::time_t>(last))) {
            print_info("File " + ad_files.name() + " changed, initiating announce");
            return true;
        }
    }
    return false;
}

void announce_own_address(const addr& a) {
    rip r = own_ad(a);
    r.set_created(port::now());
    r.save_to_dir(cfg.DIR);
}

rip advertisement_of_line(const string& line) {
    std::time_t when = port::now();
    string first, rest;
    line.parse(first, rest);
    rip r = own_ad(addr(first));
    rest.strip_ws();
    while (!rest.empty()) {
        string word;
        rest.parse(word, rest);
        // Stripping after each word lets trailing blanks leave rest empty, which ends the loop.
        rest.strip_ws();
        apply_modifier(word, r, when);
    }
    // Set once, after all modifiers have worked on when: "!1D !3h" dates the RIP 97200 seconds
    // back.
    r.set_created(when);
    return r;
}

void announce_line(const string& line) {
    print_info("Announcing " + line);
    // The RIP is complete before anything is saved, so a line that throws leaves no file behind.
    advertisement_of_line(line).save_to_dir(cfg.DIR);
}

void announce_file(const string& name) {
    print_notice("Announcing from " + name);
    FILE* f = open_text_file(name, "r", "announce_file",
                             "Can't open file " + name + ", announce skipped");
    stream_guard guard(f);
    // An exception from one line goes to the handler below, and the lines after it are still
    // announced.
    for_each_meaningful_line(f, name, line_trim::both, announce_line,
                             [](const string& line, const General_Ex& e) {
                                 print_error("Can't announce for " + line);
                                 print_exception(e);
                             });
}

std::time_t announce() {
    // Taken before the work starts, so an "*.ad" file edited in a later second while the
    // announcement runs is newer than the stamp and makes the next one due.
    const std::time_t when = port::now();
    for (const addr& a : own_addresses) {
        print_info("Announcing our address: " + a.to_string());
        // Caught for each address separately: one that cannot be stored does not hold back the
        // others.
        try {
            announce_own_address(a);
        } catch (const General_Ex& e) {
            print_exception(e);
        }
        if (a.node == 0 && a.point == 0)
            print_notice("Shouldn't you announce default for net " + a.to_string() + "?");
    }
    if (cfg.ANNOUNCEFROMADFILES)
        for (filer ad_files(cfg.DIR, "*.ad"); ad_files.valid(); ad_files.next())
            announce_file(ad_files.name());
    return when;
}

void mark_announce(std::time_t when) {
    write_stamp_file(stamp_name(), static_cast<long long>(when), "mark_announce");
}
