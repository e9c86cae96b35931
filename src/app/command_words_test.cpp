/*
 * Checks how command lines are sorted into kinds of run and how they are read into a run request.
 * Both tests walk a table of word lists with the expected result, so a new case is one more row.
 * kind_of_run is compared directly, while the result of read_words is first folded into a short
 * text, so that one string comparison covers the flags, the order of the commands and their
 * arguments.
 */
#include "app/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<string> words(std::initializer_list<const char*> list) {
    std::vector<string> out;
    for (const char* w : list) out.push_back(w);
    return out;
}

TEST(CommandWordsTest, KindOfRun) {
    const struct {
        std::vector<string> words;
        run_kind kind;
    } cases[] = {
        {words({"--help"}), run_kind::information},
        {words({"HELP", "-h", "-?", "--version"}), run_kind::information},
        {words({}), run_kind::work},
        {words({"help", "scan"}), run_kind::work},
        {words({"scan", "Check"}), run_kind::check},
        // A file name or an address that reads "check" is an argument.
        {words({"send", "check", "2:5020/3"}), run_kind::work},
        {words({"send", "-k", "check", "2:5020/3"}), run_kind::work},
        {words({"route", "check"}), run_kind::work},
        {words({"routes", "--json", "check"}), run_kind::check},
        {words({"off", "help"}), run_kind::work},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_of_run(c.words), c.kind) << c.words.size();
}

// A run request in short: the pass flags, then each command as its kind,
// option and arguments, "!" for one whose arguments are missing.
std::string summary(const run_request& r) {
    // Indexed by the value of command::word, so the names must stay in the order of its
    // enumerators; "?" stands for unknown.
    static const char* const kinds[] = {"send", "off", "route", "routes", "help", "version", "?"};
    // A flag that is off shows as '-': "toss ann Ping" gives "DSAP", with D still on because no
    // command was read.
    std::string out = std::string(r.default_scan ? "D" : "-") + (r.scan ? "S" : "-") +
                      (r.announce_now ? "A" : "-") + (r.ping_now ? "P" : "-");
    for (const command& c : r.commands) {
        out += std::string(" ") + kinds[static_cast<int>(c.what)];
        if (!c.option.empty()) out += std::string("(") + c.option.c_str() + ")";
        for (const string& a : c.arguments) out += std::string(":") + a.c_str();
        if (!c.complete) out += "!";
    }
    return out;
}

TEST(CommandWordsTest, WordsToTheRunRequest) {
    const struct {
        std::vector<string> words;
        const char* request;
    } cases[] = {
        {words({}), "D---"},
        {words({"SCAN"}), "DS--"},
        {words({"toss", "ann", "Ping"}), "DSAP"},
        {words({"send", "a.txt", "2:5020/3"}), "---- send:a.txt:2:5020/3"},
        {words({"send", "-K", "A.TXT", "2:5020/3", "scan"}), "-S-- send(-K):A.TXT:2:5020/3"},
        {words({"send", "a.txt"}), "---- send!"},
        {words({"send", "a.txt", "off"}), "---- send:a.txt:off"},
        {words({"lost", "-x", "2:5030/*", "route", "2:5030/1"}),
         "---- off(-x):2:5030/* route:2:5030/1"},
        {words({"off", "2:5030/*", "route"}), "---- off:2:5030/* route!"},
        {words({"routes", "--JSON", "ping"}), "-S-P routes:--JSON"},
        {words({"routes", "help", "--version"}), "---- routes help version"},
        {words({"snd", "x", "scan"}), "DS-- ?:snd ?:x"},
    };
    for (const auto& c : cases) EXPECT_EQ(summary(read_words(c.words)), c.request) << c.request;
}

}  // namespace
