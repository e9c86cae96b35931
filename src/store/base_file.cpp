// The route base file "RIP_Base" in the home directory: loading with its
// fallback to "RIP_Base.Tmp" and the shift of the backup generations
// (.Old -> .S0 -> .S1 -> .S2) when no base opens, the line parser, and
// saving through the temporary file with "RIP_Base.Old" as backup.
//
// Deleting or renaming a file here does not depend on the file's own write
// permission, so the files are not made writable before it.
#include "store/base.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "core/config.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/text_file.h"
#include "port/clock.h"
#include "port/durable.h"
#include "port/files.h"
#include "port/memory.h"
#include "text/exceptions.h"
#include "text/number.h"
#include "text/words.h"

namespace {

string base_file(const char* suffix) { return home_files::path(home_files::route_base) + suffix; }

void remove_quietly(const string& name) { port::remove_file(name.c_str()); }

void rename_quietly(const string& from, const string& to) {
    port::rename_noreplace(from.c_str(), to.c_str());
}

// The newest backup becomes S0; the oldest S2 is dropped.
void shift_generations() {
    remove_quietly(base_file(".S2"));
    rename_quietly(base_file(".S1"), base_file(".S2"));
    rename_quietly(base_file(".S0"), base_file(".S1"));
    rename_quietly(base_file(".Old"), base_file(".S0"));
}

// Three numbers of a transit word ("d/m/y" or "h:m:s") that each fit an int.
bool read_transit(std::string_view word, char separator, int& a, int& b, int& c) {
    const std::string text(word);  // the numbers end with the word
    long long values[3];
    if (separated_numbers(text.c_str(), separator, values, 3) < 3) return false;
    for (long long v : values)
        if (v < INT_MIN || v > INT_MAX) return false;
    a = static_cast<int>(values[0]);
    b = static_cast<int>(values[1]);
    c = static_cast<int>(values[2]);
    return true;
}

// Whether line is what saving writes for r; text is scratch room.
bool in_saved_form(const string& line, const route& r, std::string& text) {
    text.clear();
    append_route_line(text, r);
    return text.size() == static_cast<std::size_t>(line.length()) &&
           text.compare(0, text.size(), line.c_str(), text.size()) == 0;
}

// A stamp is a time already passed; a day of leeway covers a clock set back.
// REQUIRES: text starts a word of a NUL-terminated line.
bool read_stamp(std::string_view text, std::time_t now, long long& stamp) {
    return leading_number_in(text.data(), 0, static_cast<long long>(now) + 86400, stamp);
}

}  // namespace

void base::load() {
    loaded_ = true;
    changed_ = true;  // until read whole: a missing base is written new
    FILE* in = nullptr;
    string name = base_file("");
    int err = port::open_stream(name.c_str(), "r", in);
    if (err) {
        name = base_file(".Tmp");
        err = port::open_stream(name.c_str(), "r", in);
    }
    if (err) {
        shift_generations();
        throw_if_errno(err, "base::load()", "Can't open base");
    }
    stream_guard guard(in);
    long long size = 0;
    if (port::file_size(name.c_str(), size) == 0)
        port::expect_file_records(static_cast<std::size_t>(size));
    int unreadable = 0;
    const bool saved_form = read_lines(in, name, unreadable);
    if (unreadable > 0) keep_unreadable_base(name);
    changed_ = unreadable > 0 || name != base_file("") || !saved_form;
}

// A file not in the form saving writes is written anew, even with the same
// routes: a line without a stamp would be stamped afresh at every load and
// its route never time out.
bool base::read_lines(FILE* in, const string& name, int& unreadable) {
    bool saved_form = true;
    std::string scratch;
    const auto add_line = [&](const string& line) {
        route r = parse_line(line);
        if (saved_form) saved_form = in_saved_form(line, r, scratch);
        append(std::move(r));
    };
    const auto report = [&](const string&, const General_Ex& e) {
        print_exception(e);
        ++unreadable;
    };
    const bool verbatim = for_each_meaningful_line(in, name, line_trim::leading, add_line, report);
    return verbatim && saved_form;
}

// The saves of the run rotate the generations away, and with them the lines
// that could not be read: the file as it was loaded is kept once, for the
// operator to mend.
void base::keep_unreadable_base(const string& loaded) const {
    const string kept = base_file(".Bad");
    remove_quietly(kept);
    int err = port::copy_file(loaded.c_str(), kept.c_str());
    if (err)
        print_error("Can't keep " + loaded + " as " + kept);
    else
        print_warning("Lines of " + loaded + " could not be read; the file is kept as " + kept);
}

// "dest via days/months/years hours:minutes:seconds hops [stamp [flags]]";
// a line without a stamp is stamped now. Every number must fit its field:
// one that does not makes the line malformed, never a wrapped value.
// The words are views into the line: a base holds many routes, and a copy
// of every word would cost more than reading it.
void base::add(const string& line) { append(parse_line(line)); }

route base::parse_line(const string& line) {
    const char* where = "base::add";
    std::string_view rest(line.c_str()), dest_word, via_word, date_word, time_word;
    if (!next_word(rest, dest_word) || !next_word(rest, via_word) || !next_word(rest, date_word) ||
        !next_word(rest, time_word))
        throw Ex_Arg(where, "Base format incorrect", line);
    route r;
    r.dest = read_address(dest_word);
    r.via = read_address(via_word);
    transit_time& t = r.transit;
    if (!read_transit(date_word, '/', t.days, t.months, t.years))
        throw Ex_Arg(where, "Base date format incorrect", line);
    if (!read_transit(time_word, ':', t.hours, t.minutes, t.seconds))
        throw Ex_Arg(where, "Base time format incorrect", line);
    std::string_view hops_word, stamp_word;
    next_word(rest, hops_word);
    std::time_t now = port::now();
    r.stamp = now;
    if (!rest.empty() && !read_stamp(rest, now, r.stamp))
        throw Ex_Arg(where, "Base stamp format incorrect", line);
    r.hops = hop_count(std::string(hops_word).c_str());
    next_word(rest, stamp_word);
    parse_flags(r.plus_flags, rest, '+');
    parse_flags(r.minus_flags, rest, '-');
    parse_flags(r.not_flags, rest, '!');
    return r;
}

// The new base is written and made durable under RIP_Base.Tmp before the
// old one steps aside as RIP_Base.Old, so a run killed at any moment leaves
// a complete base: RIP_Base, or RIP_Base.Tmp when only the last rename is
// missing (which loading takes then). A write error (also one that shows
// only when the file is closed) leaves RIP_Base as it was.
void base::save() {
    const string main = base_file(""), temporary = base_file(".Tmp"), old = base_file(".Old");
    remove_quietly(temporary);
    FILE* out = open_text_file(temporary, "w", "base::save", "Can't create base");
    stream_guard guard(out);
    line_buffer lines(out);
    foreach([&](const route& r) {
        append_route_line(lines.text(), r);
        lines.end_line();
    });
    lines.flush();
    throw_if_errno(port::sync_stream(out), "base::save", "Write error");
    throw_if_errno(guard.close(), "base::save", "Write error");
    remove_quietly(old);
    rename_quietly(main, old);
    int err = port::rename_noreplace(temporary.c_str(), main.c_str());
    if (err) throw Ex_Errno("base::save", "Can't rename " + temporary + " to " + main, err);
    changed_ = false;
}
