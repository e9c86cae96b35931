// The five output levels (info, notice, warning, error, debug), the log file,
// the one-line form of an exception and the run statistics written at
// process end. Every line goes to standard error, coloured when ANSI is on,
// unless it is less urgent than CONSOLE, and with its plain prefix to the log
// when one is open, after the date and time with LOGTIME.
#pragma once

#include "core/config.h"
#include "text/exceptions.h"
#include "text/string.h"

void print_info(const string& text);
void print_notice(const string& text);
void print_warning(const string& text);
void print_error(const string& text);
void print_debug(const string& text);

// where: what (extra), at error level. A system error number in extra is
// followed by the system's words for it: "(28: No space left on device)".
void print_exception(const General_Ex& e);
// The same for an error met while handling `file` (a RIF, a message): a line
// that does not name the file already gets it at the end of its extra text,
// "(<extra>, in <file>)", or "(<file>)" when the extra text is empty.
void print_exception_in(const General_Ex& e, const string& file);

// Text from outside (a file, a peer, a directory entry) as it may stand on
// one output line: every control character is written as a C escape ("\r",
// "\n", "\t", else "\x1b" and the like); all other bytes stay. Every output
// line is shown this way, so a line end or a terminal escape sequence in
// such a text can neither split a line nor reach the terminal.
string escaped(const string& outside);

// How an error quotes a line of a file: its first quote_width characters,
// escaped, and "..." when the line was longer.
const int quote_width = 80;
string quoted_line(const string& line);

void log_line(const char* prefix, const string& text);
// Opens the log for appending and writes the start line, then the lines kept
// since keep_early_lines().
void open_log(const string& path);

// From now until the log opens or forget_early_lines() is called, the lines
// meant for the log are kept, so that what is said before the LOG line of
// the configuration (a mistyped keyword) still reaches the log.
void keep_early_lines();
void forget_early_lines();

// A line of the system's own fatal texts, written to the console as it
// stands (always, whatever CONSOLE says) and to the log.
void print_fatal(const string& text);
// The last words of a process that ends at once (no memory left): `text`
// and a line end go to the log after everything buffered for it, and the
// log is flushed. Nothing is allocated.
void log_last_words(const char* text);
// The log's last line: the exit code of the run.
void log_exit_code(int code);

// An answer to the operator's question (a route, the version) on standard
// output, as it stands: made for the reader and for scripts, not logged.
void print_answer(const string& text);

// While one lives, warning and error lines that do not name their place yet
// end in " at <file>:<line>": a check names the line each problem stands in.
class output_place {
public:
    output_place(const string& file, int line);
    ~output_place();
    output_place(const output_place&) = delete;
    output_place& operator=(const output_place&) = delete;
};

// The number of warning and error lines written so far.
int problems_reported();

// While one lives, the console shows every level (the help, a check: what
// the operator asked for is seen whatever CONSOLE says).
class console_shows_all {
public:
    console_shows_all();
    ~console_shows_all();
    console_shows_all(const console_shows_all&) = delete;
    console_shows_all& operator=(const console_shows_all&) = delete;

private:
    output_level saved_;
};

struct run_statistics {
    int rips_ignored = 0;
    int rips_new = 0;
    int rips_better = 0;
    int rips_timed_out = 0;
    int rips_filtered = 0;
    int rifs_total = 0;
    int rifs_for_us = 0;
    int rifs_forwarded = 0;
    int rifs_held = 0;
};

extern run_statistics stats;

void print_stats();
