// The words of the command line; see command_words.h.
#include "app/command_words.h"

#include <cstddef>

#include "app/vask_app.h"
#include "core/output.h"

#ifndef VASK_VERSION
#define VASK_VERSION "28"
#endif

std::vector<string> command_line_words(int argc, char** argv) {
    return std::vector<string>(argv + 1, argv + argc);
}

bool is_help_word(const string& lowered) {
    return lowered == "help" || lowered == "-?" || lowered == "-h" || lowered == "--help";
}

bool is_version_word(const string& lowered) { return lowered == "--version"; }

namespace {

// How many words after words[i] are its arguments (a file name or an address
// that looks like a command word is still an argument).
size_t arguments_of(const std::vector<string>& words, size_t i) {
    const string word = lower(words[i]);
    const bool option = i + 1 < words.size() && words[i + 1][0] == '-';
    if (word == "send") return option ? 3 : 2;
    if (word == "off" || word == "lost") return option ? 2 : 1;
    if (word == "route") return 1;
    if (word == "routes") return i + 1 < words.size() && lower(words[i + 1]) == "--json";
    return 0;
}

}  // namespace

run_kind kind_of_run(const std::vector<string>& words) {
    bool only_information = !words.empty();
    for (size_t i = 0; i < words.size(); i += 1 + arguments_of(words, i)) {
        const string lowered = lower(words[i]);
        if (lowered == "check") return run_kind::check;
        if (!is_help_word(lowered) && !is_version_word(lowered)) only_information = false;
    }
    return only_information ? run_kind::information : run_kind::work;
}

void answer_information_words(const std::vector<string>& words) {
    for (const string& word : words) {
        if (is_help_word(lower(word)))
            print_help();
        else
            print_version();
    }
}

void print_version() { print_answer("vask " VASK_VERSION); }
