#include "app/command_words.h"

#include <gtest/gtest.h>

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

}  // namespace
