// The five output levels (info, notice, warning, error, debug), the log file,
// the one-line form of an exception and the run statistics written at
// process end. Every line goes to standard error, coloured when ANSI is on,
// and with its plain prefix to the log when one is open.
#pragma once

#include "text/exceptions.h"
#include "text/string.h"

void print_info(const string& text);
void print_notice(const string& text);
void print_warning(const string& text);
void print_error(const string& text);
void print_debug(const string& text);

// where: what (extra), at error level.
void print_exception(const General_Ex& e);

void log_line(const char* prefix, const string& text);
void open_log(const string& path);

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
