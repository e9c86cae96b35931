// The words of the command line; see command_words.h.
#include "app/command_words.h"

#include <cstddef>

#include "core/output.h"

#ifndef VASK_VERSION
// A build may define this itself; it must be a quoted string literal, because print_version joins
// it to "vask " at compile time.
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
    // The counts here have to match what with_arguments and routes_command take, or kind_of_run
    // would read an argument as a command. For "send -k check 2:5020/3" the option makes the count
    // 3, so the walk steps over "check".
    const string word = lower(words[i]);
    const bool option = i + 1 < words.size() && words[i + 1][0] == '-';
    if (word == "send") return option ? 3 : 2;
    if (word == "off" || word == "lost") return option ? 2 : 1;
    if (word == "route") return 1;
    if (word == "routes") return i + 1 < words.size() && lower(words[i + 1]) == "--json";
    return 0;
}

}  // namespace

// Looks at command words only, stepping over their arguments. A count may carry i past the end
// when arguments are missing, which just ends the loop. An empty command line is work.
run_kind kind_of_run(const std::vector<string>& words) {
    bool only_information = !words.empty();
    for (size_t i = 0; i < words.size(); i += 1 + arguments_of(words, i)) {
        const string lowered = lower(words[i]);
        // A check word wins wherever it stands as a command, so "scan Check" is a check run; this
        // is why the loop goes on after a word that asks for work.
        if (lowered == "check") return run_kind::check;
        if (!is_help_word(lowered) && !is_version_word(lowered)) only_information = false;
    }
    return only_information ? run_kind::information : run_kind::work;
}

void answer_information_words(const std::vector<string>& words) {
    // Expects the words of an information run: whatever is not a help word is answered with the
    // version.
    for (const string& word : words) {
        if (is_help_word(lower(word)))
            print_help();
        else
            print_version();
    }
}

void print_version() { print_answer("vask " VASK_VERSION); }

namespace {

// send [-option] <file> <address>, off [-option] <address>, route
// <address>: the option and arguments that follow words[i - 1].
command with_arguments(command::word what, const std::vector<string>& words, size_t& i,
                       size_t count, bool takes_option) {
    command c{what, string(), {}, true};
    if (takes_option && i < words.size() && words[i][0] == '-') c.option = words[i++];
    // read_words has already moved i past the command word, so i is at most words.size() and the
    // unsigned subtraction cannot wrap. "send a.txt" leaves 1 word where 2 are needed, so the
    // command comes back incomplete.
    if (words.size() - i < count) {
        c.complete = false;
        return c;
    }
    c.arguments.assign(words.begin() + static_cast<long>(i),
                       words.begin() + static_cast<long>(i + count));
    i += count;
    return c;
}

command routes_command(const std::vector<string>& words, size_t& i) {
    command c{command::word::routes, string(), {}, true};
    if (i < words.size() && lower(words[i]) == "--json") c.arguments.push_back(words[i++]);
    return c;
}

}  // namespace

namespace {

// The words that ask for the processing pass, and what else each asks for.
bool pass_word(const string& word, run_request& request) {
    if (word == "scan" || word == "toss" || word == "in")
        request.scan = true;
    else if (word == "announce" || word == "ann")
        request.scan = request.announce_now = true;
    else if (word == "ping")
        request.scan = request.ping_now = true;
    else
        return false;
    return true;
}

// The command of a word, with what follows it.
command command_of(const string& word, const std::vector<string>& words, size_t& i) {
    if (word == "send") return with_arguments(command::word::send, words, i, 2, true);
    if (word == "off" || word == "lost")
        return with_arguments(command::word::off, words, i, 1, true);
    if (word == "route") return with_arguments(command::word::route, words, i, 1, false);
    if (word == "routes") return routes_command(words, i);
    if (is_help_word(word)) return {command::word::help, string(), {}, true};
    if (is_version_word(word)) return {command::word::version, string(), {}, true};
    // word is in small letters, so the original spelling is fetched from words[i - 1]. "check" has
    // no case here and would end up unknown; kind_of_run has to pick out such lines first.
    return {command::word::unknown, string(), {words[i - 1]}, true};
}

}  // namespace

run_request read_words(const std::vector<string>& words) {
    run_request request;
    size_t i = 0;
    while (i < words.size()) {
        const string word = lower(words[i++]);
        if (pass_word(word, request)) continue;
        command c = command_of(word, words, i);
        // An unknown word leaves default_scan on, while an incomplete command still turns it off.
        if (c.what != command::word::unknown) request.default_scan = false;
        request.commands.push_back(c);
        // The incomplete command is pushed before the break, so it is the last in the list and the
        // words after it stay unread.
        if (!c.complete) break;
    }
    return request;
}

const char* missing_arguments_line(command::word what) {
    switch (what) {
        case command::word::send: return "No filename or address for SEND command given";
        case command::word::off: return "No address for OFF command given";
        // Only send, off and route can come back incomplete, so the default stands for route; a
        // new command with required arguments needs a case of its own.
        default: return "No address for ROUTE command given";
    }
}

void print_help() {
    static const char* const lines[] = {
        "",
        "Commands:",
        "",
        "    send [-kill] <filename> <addr> - sends file via VASK links",
        "                                     -kill can be abbreviated to -k",
        "",
        "    off <addr>                     - Report/process routing loss",
        "",
        "    scan                           - process incoming pips/rifs (DEFAULT)",
        "",
        "    announce                       - reannounce self",
        "                                     Not too frequent, please!",
        "                                     Vask does it automatically too.",
        "",
        "    ping                           - ping 'em now",
        "",
        "    help                           - print this",
        "",
        "    check                          - check vask.cfg and the node's files",
        "",
        "    route <addr>                   - show the route to addr",
        "",
        "    routes [--json]                - show every route, write the route file",
        "",
        "    --version                      - print the version",
    };
    // Must stand before the first print: it lives to the end of the function and so covers the
    // syntax line and the list.
    console_shows_all all;
    print_notice("VASK command syntax is: vask {command flags args}...");
    for (const char* line : lines) print_info(line);
}
