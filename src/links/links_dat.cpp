// Reading and writing "links.dat": per link its two addresses, the last ten
// PING delays, the time of the last PING, ":capabilities", ":flags" and "!".
#include "links/links.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include "core/config.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/text_file.h"
#include "port/clock.h"
#include "port/files.h"
#include "text/exceptions.h"
#include "text/number.h"

// A node's first run finds neither file: it starts with nothing learned, and
// the end of the run writes links.dat.
void links::load_base() {
    string name = home_files::path(home_files::links_dat), read = name;
    FILE* f = port::open_stream(name.c_str(), "r");
    if (!f) {
        read = home_files::path(home_files::links_dat_new);
        if (!port::exists(name.c_str()) && !port::exists(read.c_str())) {
            print_info("No " + name + " yet: it is made at the end of the run");
            return;
        }
        f = open_text_file(read, "r", "links::load_user", "Can't open " + name);
    }
    stream_guard guard(f);
    for_each_meaningful_line(f, read, line_trim::leading, [&](const string& line) {
        link_base_read = true;
        add_base(line);
    });
}

std::vector<const vask::link*> links::new_links() const {
    std::vector<const vask::link*> found;
    if (!link_base_read) return found;
    for (const vask::link& l : records) {
        // A second line for the same pair shares the first one's record.
        const vask::link* first = &l;
        for (const vask::link& earlier : records)
            if (earlier.our_address == l.our_address && earlier.address == l.address) {
                first = &earlier;
                break;
            }
        if (first == &l && !l.in_link_base) found.push_back(&l);
    }
    return found;
}

namespace {

// Splits the next word off rest; Ex_Arg when no separator follows it.
string next_word(string& rest, const string& whole) {
    string word;
    if (!rest.parse(word, rest))
        throw Ex_Arg("links::add_base", "Incorrect line in links.dat", whole);
    return word;
}

// A text is stored as one word: blanks, tabs and any other control character
// in it (which would break the line) are written as ','.
string as_one_word(const string& text) {
    string word = text;
    for (int i = 0; i < word.length(); ++i) {
        char c = std::as_const(word)[i];
        if (c == ' ' || is_control(c)) word[i] = ',';
    }
    return word;
}

// The next word as a number (a non-number is 0); Ex_Arg when the number lies
// outside min..max.
long long next_number(string& rest, const string& whole, long long min, long long max) {
    long long value = 0;
    leading_number(next_word(rest, whole).c_str(), value);
    if (value < min || value > max)
        throw Ex_Arg("links::add_base", "Incorrect line in links.dat", whole);
    return value;
}

}  // namespace

// Delays are seconds a PING travelled; the last PING is a time already passed
// (a day of leeway covers a clock set back).
void links::add_base(string line) {
    const string whole = line;
    addr own(next_word(line, whole));
    addr address(next_word(line, whole));
    std::array<int, 10> delays{};
    for (int& delay : delays) delay = static_cast<int>(next_number(line, whole, INT_MIN, INT_MAX));
    long long latest = static_cast<long long>(port::now()) + 86400;
    long last_ping = static_cast<long>(next_number(line, whole, 0, latest));
    string capabilities = next_word(line, whole).substr(1, 0);
    string flags = next_word(line, whole).substr(1, 0);
    if (line != "!") throw Ex_Arg("links::add_base", "Incorrect line in links.dat", whole);
    vask::link* l = vask::find_link(records, own, address);
    if (!l) return;
    l->ping_delays = delays;
    l->last_ping = last_ping;
    l->capabilities = capabilities;
    l->link_flags = flags;
    l->in_link_base = true;
}

namespace {

void write_record(FILE* f, const vask::link& l) {
    std::fprintf(f, "%s %s ", l.our_address.to_string().c_str(), l.address.to_string().c_str());
    for (int delay : l.ping_delays) std::fprintf(f, "%d ", delay);
    std::fprintf(f, "%ld :%s :%s !\n", l.last_ping, as_one_word(l.capabilities).c_str(),
                 as_one_word(l.link_flags).c_str());
}

}  // namespace

// links.dat is replaced only by a completely written links1.dat.
void links::save_base() {
    string temp = home_files::path(home_files::links_dat_new),
           name = home_files::path(home_files::links_dat);
    FILE* f = open_text_file(temp, "w", "links::save_base", "Can't create links1.dat");
    stream_guard guard(f);
    for (const vask::link& l : records) write_record(f, l);
    throw_if_errno(guard.close(), "links::save_base", "Can't write links1.dat");
    port::remove_file(name.c_str());
    int err = port::rename_noreplace(temp.c_str(), name.c_str());
    if (err) throw Ex_Errno("links::save_base", "Can't rename " + temp + " to" + name, err);
}
