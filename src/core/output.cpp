// Console and log output; see output.h.
#include "core/output.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/config.h"
#include "port/clock.h"
#include "port/files.h"

run_statistics stats;

namespace {

// Written to only while cfg.log_open is set as well; clearing that flag silences the log without
// closing the stream.
FILE* log_stream = nullptr;

// Log lines made before the log opened, while they are kept.
bool keeping_early_lines = false;
// Complete lines, with the time and prefix they got when they were made, ready to be copied into
// the log.
std::string early_lines;

// Counts warnings and errors even when CONSOLE keeps them off the screen.
int problem_lines = 0;

// " at <file>:<line>" while an output_place lives.
std::string place;

// The rank is compared with CONSOLE. The plain prefix also serves the log, which therefore holds
// no colour codes from the prefixes.
struct level {
    output_level rank;
    const char* ansi_prefix;
    const char* plain_prefix;
};

// In these sequences 32 is green, 33 yellow, 35 magenta and 31 red; 1 is bold and 0 resets.
// Warning and debug share magenta, but debug is not bold.
const level info_level{output_level::info, "\x1b[32m\x1b[1m*** \x1b[0m", "*** "};
const level notice_level{output_level::notice, "\x1b[33m\x1b[1m*!* \x1b[0m", "*!* "};
const level warning_level{output_level::warning, "\x1b[35m\x1b[1mWarning:\x1b[0m ", "Warning: "};
const level error_level{output_level::error, "\x1b[31m\x1b[1mError:\x1b[0m ", "Error: "};
const level debug_level{output_level::debug, "\x1b[35mDebug:\x1b[0m ", "Debug: "};

// Writes by length, not through a format, so a "%d" in the text is shown as it stands.
void write_console(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

// The console gets each line whole in one write.
void write_line(const level& lv, const string& text) {
    string shown = escaped(text);
    if (lv.rank >= output_level::warning) {
        ++problem_lines;
        // The place starts with a space, as in " at links.cfg:3". A text that already contains it
        // is left alone, so the place is not shown twice.
        if (!place.empty() && !std::strstr(shown.c_str(), place.c_str())) shown += place.c_str();
    }
    if (lv.rank >= cfg.CONSOLE) {
        std::string line = cfg.ANSI ? lv.ansi_prefix : lv.plain_prefix;
        write_console(line.append(shown.c_str()).append("\n"));
    }
    // Outside the CONSOLE test: the log gets the line even when the console does not.
    log_line(lv.plain_prefix, shown);
}

// "22 Dec 14:02:07 ", as the mailer's log has it; empty without LOGTIME.
std::string log_time() {
    if (!cfg.LOGTIME) return "";
    std::time_t now = port::now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d %b %H:%M:%S ", &local);
    return text;
}

// The escape for one control character.
std::string escape_of(char c) {
    switch (c) {
        case '\r': return "\\r";
        case '\n': return "\\n";
        case '\t': return "\\t";
        default: {
            // Room for a backslash, "x", two hex digits and the final zero. The cast to unsigned
            // char keeps a negative char from printing as more than two digits.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            return code;
        }
    }
}

}  // namespace

void print_info(const string& text) { write_line(info_level, text); }
void print_notice(const string& text) { write_line(notice_level, text); }
void print_warning(const string& text) { write_line(warning_level, text); }
void print_error(const string& text) { write_line(error_level, text); }

void print_debug(const string& text) {
    // Tested before write_line(), so without DEBUG the text reaches neither the console nor the
    // log.
    if (cfg.DEBUG) write_line(debug_level, text);
}

namespace {

// The extra text as an error line shows it: the system error number it
// begins with followed by the system's words for it ("28: No space left on
// device", "2: No such file or directory, nowhere").
string shown_extra(const General_Ex& e) {
    // The system's words are added only when the exception carries an error number and its text
    // begins with digits; otherwise the text stays as it is.
    if (e.system_error <= 0) return e.extra;
    int digits = 0;
    while (digits < e.extra.length() && e.extra[digits] >= '0' && e.extra[digits] <= '9') ++digits;
    if (digits == 0) return e.extra;
    return e.extra.substr(0, digits) + ": " + std::strerror(static_cast<int>(e.system_error)) +
           e.extra.substr(digits, e.extra.length() - digits);
}

// An empty name is found in every text. That is how print_exception(), which passes an empty file,
// gets its line without an added ", in".
bool mentions(const string& text, const string& name) {
    return std::strstr(text.c_str(), name.c_str()) != nullptr;
}

}  // namespace

void print_exception(const General_Ex& e) { print_exception_in(e, string()); }

void print_exception_in(const General_Ex& e, const string& file) {
    string extra = shown_extra(e);
    // Looks at the original extra text, before the system's words were put into it.
    const bool named = mentions(e.where, file) || mentions(e.what, file) || mentions(e.extra, file);
    if (!named) extra = extra.empty() ? file : extra + ", in " + file;
    print_error(e.where + ": " + e.what + " (" + extra + ")");
}

string escaped(const string& outside) {
    if (!holds_control(outside)) return outside;
    std::string shown;
    for (int i = 0; i < outside.length(); ++i) {
        char c = outside[i];
        if (is_control(c))
            shown += escape_of(c);
        else
            shown += c;
    }
    return shown.c_str();
}

string quoted_line(const string& line) {
    // Cut first and escaped afterwards, so no escape is split. The result can be longer than
    // quote_width: 80 carriage returns become 160 characters.
    if (line.length() <= quote_width) return escaped(line);
    return escaped(line.substr(0, quote_width)) + "...";
}

void log_line(const char* prefix, const string& text) {
    // A line is written when the log is open, kept while early lines are collected, and otherwise
    // dropped.
    const bool open = cfg.log_open && log_stream;
    if (!open && !keeping_early_lines) return;
    // The time is taken now, so a kept line shows when it was made and not when the log was
    // opened.
    std::string line = log_time().append(prefix).append(text.c_str()).append("\n");
    if (open)
        std::fwrite(line.data(), 1, line.size(), log_stream);
    else
        early_lines += line;
}

void open_log(const string& path) {
    // The new file is opened before the old one is closed; when that fails, a log already in use
    // stays in use.
    FILE* f = port::open_stream(path.c_str(), "a");
    if (!f) {
        print_error("Can't create log file: " + path);
        return;
    }
    if (log_stream) std::fclose(log_stream);
    log_stream = f;
    cfg.log_open = true;
    std::time_t now = port::now();
    // asctime() ends its text with a line end, so the format needs none.
    std::fprintf(log_stream, "\n--- Started: %s", std::asctime(std::localtime(&now)));
    std::fwrite(early_lines.data(), 1, early_lines.size(), log_stream);
    // Ends the keeping too, so the early lines cannot be written a second time by a later
    // open_log().
    forget_early_lines();
}

void keep_early_lines() { keeping_early_lines = true; }

void forget_early_lines() {
    keeping_early_lines = false;
    early_lines.clear();
    early_lines.shrink_to_fit();
}

// Goes past write_line(): no prefix, no escaping, no CONSOLE test and no count in problem_lines.
void print_fatal(const string& text) {
    write_console(std::string(text.c_str()) + "\n");
    log_line("", text);
}

// Does not use log_line(), which builds strings. The flush matters because a process that ends at
// once may not flush its streams.
void log_last_words(const char* text) {
    if (!cfg.log_open || !log_stream) return;
    std::fputs(text, log_stream);
    std::fputc('\n', log_stream);
    std::fflush(log_stream);
}

void log_exit_code(int code) {
    string text;
    text.print("--- Exit code %d", code);
    log_line("", text);
}

int problems_reported() { return problem_lines; }

void print_answer(const string& text) {
    std::fputs(escaped(text).c_str(), stdout);
    std::fputc('\n', stdout);
}

// There is one place for the whole process: a new object replaces the text and the end of an
// object clears it.
output_place::output_place(const string& file, int line) {
    string text;
    text.print(" at %s:%d", file.c_str(), line);
    place = text.c_str();
}

output_place::~output_place() { place.clear(); }

// The old level is kept in the object, so nested ones restore it in reverse order.
console_shows_all::console_shows_all() : saved_(cfg.CONSOLE) { cfg.CONSOLE = output_level::debug; }

console_shows_all::~console_shows_all() { cfg.CONSOLE = saved_; }

void print_stats() {
    string line;
    line.print("RIPs: %3d ignored, %3d new, %3d better, %3d timed out, %3d filtered",
               stats.rips_ignored, stats.rips_new, stats.rips_better, stats.rips_timed_out,
               stats.rips_filtered);
    print_notice(line);
    line.print("RIFs: %3d total, %3d for us, %3d forwarded, %3d held", stats.rifs_total,
               stats.rifs_for_us, stats.rifs_forwarded, stats.rifs_held);
    print_notice(line);
}
