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

run_kind kind_of_run(const std::vector<string>& words);

// help, -h, -? and --help.
bool is_help_word(const string& lowered);
bool is_version_word(const string& lowered);

// Answers the words of an information run: the help for each help word, the
// version for each version word.
void answer_information_words(const std::vector<string>& words);

// The version line on standard output: "vask <version>".
void print_version();
