// The EA value builders: exact bytes of each format and the value size limit.
#include "fs/ea_value.h"

#include <gtest/gtest.h>

#include "testing/failure_text.h"
#include "text/exceptions.h"

namespace {

// Takes the bytes as numbers, so zeros and values above 0x7F need no escapes and the length comes
// from the list.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

// Makes one text of n 'x' characters per length, for tests where only the sizes matter.
std::vector<string> texts_of_lengths(std::initializer_list<int> lengths) {
    std::vector<string> texts;
    for (int n : lengths) texts.push_back(string(std::string(n, 'x').c_str()));
    return texts;
}

using failure_testing::failure_of;

TEST(EaValue, HistoryListOfTwoTexts) {
    std::vector<string> texts{"Received as", "abc"};
    std::string expected = bytes({0xDF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0xFD, 0xFF, 0x0B, 0x00}) +
                           "Received as" + bytes({0xFD, 0xFF, 0x03, 0x00}) + "abc";
    EXPECT_EQ(ea::mvmt_value(texts), expected);
    // 6 for the head, 4 + 11 for the first entry and 4 + 3 for the second.
    EXPECT_EQ(ea::mvmt_value(texts).size(), 28u);
}

TEST(EaValue, SingleTypeListHasOneEntryType) {
    // An empty text still counts as an entry: k is 2, and the second entry is just a zero length
    // word.
    std::vector<string> texts{"ab", ""};
    std::string expected = bytes({0xDE, 0xFF, 0x00, 0x00, 0x02, 0x00, 0xFD, 0xFF, 0x02, 0x00}) +
                           "ab" + bytes({0x00, 0x00});
    EXPECT_EQ(ea::mvst_value(texts), expected);
}

TEST(EaValue, EmptyLists) {
    EXPECT_EQ(ea::mvmt_value({}), bytes({0xDF, 0xFF, 0x00, 0x00, 0x00, 0x00}));
    // The MVST entry type belongs to the head and is written before the loop, so it is there even
    // without entries: 8 bytes against 6 for MVMT.
    EXPECT_EQ(ea::mvst_value({}), bytes({0xDE, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFD, 0xFF}));
}

TEST(EaValue, SingleTextWithLengthAboveOneByte) {
    string text(std::string(300, 'd').c_str());
    // 300 is 0x012C, stored low byte first as 2C 01.
    EXPECT_EQ(ea::ascii_value(text), bytes({0xFD, 0xFF, 0x2C, 0x01}) + std::string(300, 'd'));
    EXPECT_EQ(ea::ascii_value(""), bytes({0xFD, 0xFF, 0x00, 0x00}));
}

TEST(EaValue, MultiTypeListUpToTheLimit) {
    // Head 6 bytes; an entry of n characters adds 4 + n.
    std::string value = ea::mvmt_value(texts_of_lengths({30000, 35521}));
    // 6 + (4 + 30000) + (4 + 35521) = 65535, exactly the limit; one more character in the second
    // text is refused below.
    EXPECT_EQ(value.size(), 65535u);
    EXPECT_EQ(value.substr(4, 2), bytes({0x02, 0x00}));
    EXPECT_EQ(failure_of([] {
                  ea::mvmt_value(texts_of_lengths({30000, 35522}));
              }),
              "set_ea_MVMT_ASCII: vector too big to fit in EA ()");
}

TEST(EaValue, SingleTypeListLimitCountsFourBytesPerEntry) {
    // Head 8 bytes; an entry adds 2 + n but must leave room for 4 + n.
    EXPECT_EQ(ea::mvst_value(texts_of_lengths({65523})).size(), 65533u);
    // The check counts 8 + 65524 + 4 = 65536 and refuses, although the finished value would take
    // 65534 bytes.
    EXPECT_EQ(failure_of([] { ea::mvst_value(texts_of_lengths({65524})); }),
              "set_ea_MVST_ASCII: vector too big to fit in EA ()");
}

TEST(EaValue, ManyShortEntriesAreRefusedBeforeTheCountWraps) {
    // Cast to 16 bits, a count of 70000 would become 4464. The size check stops the list long
    // before that: an empty MVMT entry takes 4 bytes, so the 16383rd is refused.
    EXPECT_EQ(failure_of([] { ea::mvmt_value(std::vector<string>(70000, "")); }),
              "set_ea_MVMT_ASCII: vector too big to fit in EA ()");
    // Empty entries take only 2 bytes here, yet the 32763rd is refused, still below 65536 entries.
    EXPECT_EQ(failure_of([] { ea::mvst_value(std::vector<string>(70000, "")); }),
              "set_ea_MVST_ASCII: vector too big to fit in EA ()");
}

TEST(EaValue, SingleTextLimit) {
    // The head takes 4 bytes, so 65531 characters fill the value to 65535.
    EXPECT_EQ(ea::ascii_value(string(std::string(65531, 'a').c_str())).size(), 65535u);
    EXPECT_EQ(failure_of([] { ea::ascii_value(string(std::string(65532, 'a').c_str())); }),
              "set_ea_ASCII: text too big to fit in EA ()");
}

}  // namespace
