// The flag set: words kept once each, in byte order, whatever order they
// come in; copies stand on their own.
#include "store/flag_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> words(const flag_set& set) {
    std::vector<std::string> out;
    for (const string& w : set) out.push_back(w.c_str());
    return out;
}

TEST(FlagSet, WordsAreKeptOnceInByteOrder) {
    flag_set set;
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    // Seven inserts leave five words: the second "NA" and "RIF" change nothing. Byte order puts
    // the empty word first and capitals before "a".
    for (const char* w : {"RIF", "NA", "B", "NA", "", "a", "RIF"}) set.insert(w);
    EXPECT_EQ(words(set), (std::vector<std::string>{"", "B", "NA", "RIF", "a"}));
    EXPECT_EQ(set.count("NA"), 1u);
    // insert and count take words as they are spelled; only add_flag and has_flag turn them into
    // capitals.
    EXPECT_EQ(set.count("na"), 0u);
    EXPECT_EQ(set.count(""), 1u);
    EXPECT_EQ(set, (flag_set{"a", "RIF", "NA", "B", ""}));
    EXPECT_FALSE(set == (flag_set{"RIF", "NA", "B", ""}));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set, flag_set{});
}

TEST(FlagSet, CopiesStandOnTheirOwn) {
    flag_set original{"NA"};
    flag_set copy = original;
    // Changing the copy must not reach the original, and clearing it further down must not empty
    // the set assigned from it.
    copy.insert("RIF");
    EXPECT_EQ(words(original), std::vector<std::string>{"NA"});
    flag_set assigned;
    assigned = copy;
    copy.clear();
    EXPECT_EQ(words(assigned), (std::vector<std::string>{"NA", "RIF"}));
    assigned = flag_set{};
    EXPECT_TRUE(assigned.empty());
}

}  // namespace
