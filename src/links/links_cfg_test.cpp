// "links.cfg": link lines, modifiers per direction, TIME+= values, errors.
#include <gtest/gtest.h>

#include "links/links.h"
#include "links/time_modifier.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::stderr_of;

// Checks how link lines become records, and which errors and warnings bad ones cause. Single lines
// go through add or straight to add_user; whole files are written to the fixture's directory and
// read by load_user. Each test gets its own fixture object, so the link set starts empty and
// record indexes count from the first line the test supplies. Printed diagnostics are caught with
// stderr_of and compared as whole text, while fatal errors are caught as exceptions and checked
// field by field.
class LinksCfgTest : public home_testing::HomeTest {
protected:
    // The reference points into the records vector, so a further add may leave it dangling. A test
    // that adds twice has to finish with the first link before it adds the second.
    const vask::link& add(const char* line) {
        set.add_user(line);
        return set.records.back();
    }
    links set;
};

TEST_F(LinksCfgTest, ModifiersApplyToTheDirectionLastSelected) {
    // Rules start out in the OUT direction, so "-2:*" and WILD=NET land in out_rules. The word IN
    // then moves the target, and the last two words land in in_rules.
    const vask::link& l = add("2:5020/1 2:5020/100 -2:* WILD=NET IN +2:5020/* TIME+=12H");
    EXPECT_EQ(l.our_address, addr(string("2:5020/1")));
    EXPECT_EQ(l.address, addr(string("2:5020/100")));
    ASSERT_EQ(l.out_rules.rules.rules.size(), 1u);
    EXPECT_FALSE(l.out_rules.rules.rules[0].include);
    EXPECT_EQ(l.out_rules.rules.rules[0].pattern, addr(string("2:*")));
    EXPECT_EQ(l.out_rules.wild_level, 3);
    EXPECT_EQ(l.out_rules.time_plus, 0);
    ASSERT_EQ(l.in_rules.rules.rules.size(), 1u);
    EXPECT_TRUE(l.in_rules.rules.rules[0].include);
    EXPECT_EQ(l.in_rules.rules.rules[0].pattern, addr(string("2:5020/*")));
    EXPECT_EQ(l.in_rules.wild_level, 0);
    // 12H is 12 * 3600 = 43200 seconds, and the OUT side keeps its 0.
    EXPECT_EQ(l.in_rules.time_plus, 43200);
}

TEST_F(LinksCfgTest, WithoutInEverythingGoesOutAndKeywordsIgnoreCase) {
    // A tab and a double blank separate words just as one blank does.
    const vask::link& out = add("2:5020/1\t2:5020/100  +2:5020/*@FidoNet wild=node time+=1d");
    EXPECT_EQ(out.out_rules.rules.rules.size(), 1u);
    // Keywords are matched on an upper-case copy of the word, but the address is taken from the
    // word as written, so the domain is not turned into "FIDONET".
    EXPECT_EQ(string(out.out_rules.rules.rules[0].pattern.domain), string("FidoNet"));
    EXPECT_EQ(out.out_rules.wild_level, 2);
    EXPECT_EQ(out.out_rules.time_plus, 86400);
    EXPECT_TRUE(out.in_rules.rules.rules.empty());

    // A direction word can come at any point after the addresses: "in" takes the first rule, and
    // "Out" switches back for the second.
    const vask::link& both = add("2:5020/1 2:5020/200 in -1:*/* Out +3:*/*");
    EXPECT_EQ(both.in_rules.rules.rules.size(), 1u);
    EXPECT_EQ(both.out_rules.rules.rules.size(), 1u);
    EXPECT_EQ(both.out_rules.rules.rules[0].pattern.zone, 3);
}

// A number is multiplied by its unit letter, so 2D gives 2 * 86400 = 172800, and text after the
// unit is ignored (2HX is 7200). Without a known unit the number counts as seconds and an error is
// printed. A product too large for an int stops at 2147483647. Text that is neither a number nor a
// known word gives 0 and an error.
TEST_F(LinksCfgTest, TimePlusValues) {
    struct time_case {
        const char* value;
        int seconds;
        const char* error;  // expected error line, "" for none
    } cases[] = {
        {"2D", 172800, ""},
        {"12H", 43200, ""},
        {"3M", 180, ""},
        {"10S", 10, ""},
        {"2HX", 7200, ""},
        {"90", 90, "Error: Invalid time modifier, seconds assumed: \n"},
        {"5X", 5, "Error: Invalid time modifier, seconds assumed: X\n"},
        {"WEEK", 604800, ""},
        {"DAY", 86400, ""},
        {"ZMH", 86400, ""},
        {"HOLD", 172800, ""},
        {"!CM", 43200, ""},
        {"CM", 0, ""},
        {"FOO", 0, "Error: Can't parse TIME+=FOO\n"},
        {"99999999999D", 2147483647, ""},
    };
    for (const time_case& c : cases) {
        // No case expects -1, so a result that was never assigned can't pass for a right one.
        int seconds = -1;
        std::string err = stderr_of([&] { seconds = time_plus_value(c.value); });
        EXPECT_EQ(seconds, c.seconds) << c.value;
        EXPECT_EQ(err, c.error) << c.value;
    }
    // add_user hands over the upper-case value, so "!cm" in a line gives the same 43200 as "!CM"
    // in the table.
    EXPECT_EQ(add("2:5020/1 2:5020/100 TIME+=!cm").out_rules.time_plus, 43200);
}

TEST_F(LinksCfgTest, UnknownModifierIsReportedAndSkipped) {
    const char* line = "2:5020/1 2:5020/100 FOO -2:*";
    std::string err = stderr_of([&] { add(line); });
    EXPECT_EQ(err, std::string("Warning: Unknown modifier FOO in ") + line + "\n");
    // The unknown word costs only itself: parsing goes on and "-2:*" after it still becomes a
    // rule.
    EXPECT_EQ(set.records.back().out_rules.rules.rules.size(), 1u);
    // Quoted text is cut after 80 source characters, with an escaped one counted once. The word
    // shows F, the carriage return and 78 O's. The line spends 20 characters on the addresses and
    // their blanks, which leaves room for F, the carriage return and 58 O's.
    const std::string odd = "F\rO" + std::string(90, 'O');
    err = stderr_of([&] { add(("2:5020/1 2:5020/100 " + odd).c_str()); });
    EXPECT_EQ(err, "Warning: Unknown modifier F\\rO" + std::string(77, 'O') +
                       "... in 2:5020/1 2:5020/100 F\\rO" + std::string(57, 'O') + "...\n");
}

TEST_F(LinksCfgTest, BadLinesThrow) {
    try {
        // With a single address no separator follows the first word, which is what makes the line
        // incorrect.
        set.add_user("2:5020/1");
        FAIL() << "no exception";
    } catch (const Ex_Arg& e) {
        EXPECT_EQ(string(e.where), string("links::add_user"));
        EXPECT_EQ(string(e.what), string("Incorrect line in links.cfg"));
        EXPECT_EQ(string(e.extra), string("2:5020/1"));
    }
    EXPECT_THROW(set.add_user("2:5020/1 2:x/100"), Ex_Arg);
    EXPECT_THROW(set.add_user("2:5020/1 2:5020/100 WILD=HUGE"), Ex_Arg);
    // add_user appends the link as its last step, so a line that throws on the way leaves no
    // half-built record.
    EXPECT_TRUE(set.records.empty());
}

TEST_F(LinksCfgTest, LoadUserSkipsCommentsAndKeepsDuplicates) {
    // The text mixes CRLF and LF ends, a comment, an empty line, leading blanks and a last line
    // without a line end; three link lines remain.
    write("links.cfg",
          "; my links\r\n\r\n   2:5020/1 2:5020/100 IN -1:*/*\r\n"
          "2:5020/1 2:5020/100\n\t2:5020/1 2:5030/7");
    set.load_user();
    ASSERT_EQ(set.records.size(), 3u);
    EXPECT_EQ(set.records[0].in_rules.rules.rules.size(), 1u);
    EXPECT_EQ(set.records[1].address, set.records[0].address);
    EXPECT_EQ(set.records[2].address, addr(string("2:5030/7")));
}

// A bad line still ends the loading, but its error says where it stands.
TEST_F(LinksCfgTest, BadLineInTheFileNamesTheFileAndTheLine) {
    const std::string at = " at " + dir() + "/links.cfg:";
    const struct {
        std::string text;
        const char* what;
        std::string extra;
    } cases[] = {
        {"2:5020/2 2:5020/1 IN +\n", "Invalid argument", "Invalid address " + at + "1"},
        {"; links\n2:5020/2 2:5020/1\n\n2:5020/2\n", "Incorrect line in links.cfg",
         "2:5020/2" + at + "4"},
        {"2:5020/2 2:5020/\x1b[2J\n", "Invalid argument",
         "Non-digit in number \\x1b[2J" + at + "1"},
        {"2:5020/2" + std::string(100, '!') + "\n", "Incorrect line in links.cfg",
         "2:5020/2" + std::string(72, '!') + "..." + at + "1"},
        {"2:5020/2 2:5020/1\n2:5020/2 2:5020/3" + std::string(1, '\0') + " IN -*\n",
         "NUL character in line", "2:5020/2 2:5020/3" + at + "2"},
    };
    // Line numbers count comments and empty lines too, so the second case fails at 4. The NUL case
    // is refused before add_user sees the line, and its error shows the text up to the NUL.
    for (const auto& c : cases) {
        write("links.cfg", c.text);
        try {
            // One set serves all cases because load_user clears the records before it reads.
            set.load_user();
            ADD_FAILURE() << c.text;
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.what.c_str(), c.what) << c.text;
            EXPECT_EQ(std::string(e.extra.c_str()), c.extra) << c.text;
        }
    }
}

TEST_F(LinksCfgTest, MissingLinksCfgThrowsErrno) {
    try {
        set.load_user();
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(string(e.where), string("links::load_user"));
        EXPECT_EQ(std::string(e.what), "Can't open " + dir() + "/links.cfg");
    }
}

}  // namespace
