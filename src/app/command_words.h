// The words of the command line: which ones vask knows, and what a command
// line asks for as a whole. Words are compared in small letters.
#pragma once

#include <vector>

#include "text/string.h"

enum class run_kind {
    information,  // only help and version words: answered without a run
    check,        // a check of the node's files, and nothing else
    work,         // the commands in order, then the processing pass if asked
};

// The words after the program name, as given.
std::vector<string> command_line_words(int argc, char** argv);

// One command of a command line, carried out in the order given.
struct command {
    enum class word { send, off, route, routes, help, version, unknown };
    word what;
    string option;                  // send's or off's "-..." word, as given
    std::vector<string> arguments;  // send: file, address; off, route: address;
                                    // routes: "--json" when given; unknown: the word
    bool complete = true;           // false: arguments missing, the walk ends here
};

// What a command line asks for: the commands, and whether the processing
// pass follows them (always without a word, with scan, announce or ping;
// not when send, off, route, routes or a help or version word stand alone).
struct run_request {
    std::vector<command> commands;
    bool default_scan = true;
    bool scan = false;
    bool announce_now = false;
    bool ping_now = false;
};

// Reads the words left to right, compared in small letters; file names and
// addresses keep their case. A command without its arguments ends the
// reading.
run_request read_words(const std::vector<string>& words);

// The error line for a command whose arguments are missing.
const char* missing_arguments_line(command::word what);

// The help: the command syntax, shown on the console whatever its level.
void print_help();

run_kind kind_of_run(const std::vector<string>& words);

// help, -h, -? and --help.
bool is_help_word(const string& lowered);
bool is_version_word(const string& lowered);

// Answers the words of an information run: the help for each help word, the
// version for each version word.
void answer_information_words(const std::vector<string>& words);

// The version line on standard output: "vask <version>".
void print_version();
