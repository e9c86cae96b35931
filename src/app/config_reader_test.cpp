/*
 * Feeds single values to parse_bool and parse_period and single lines to apply_config_line,
 * without a configuration file. The line tests then look at the global record cfg, at hold_rules
 * or at the exception thrown. Messages are captured from standard error and compared as whole
 * texts, so their wording and order count too. The fixture copies cfg before each test and puts it
 * back afterwards, since the tests overwrite it freely.
 */
#include "app/config_reader.h"
#include "core/config.h"
#include "links/rules.h"

#include <gtest/gtest.h>

#include "text/exceptions.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { saved = cfg; }
    void TearDown() override { cfg = saved; }
    config_record saved;
};

TEST_F(ConfigTest, Booleans) {
    // The expected messages below are plain text, so colours are switched off before anything is
    // printed.
    cfg.ANSI = false;
    // Letter case does not matter, and the empty value counts as yes; that is what lets a keyword
    // standing alone switch its option on.
    const char* yes[] = {"yes", "Y", "\x84\x80", "sure", "On", "rulez", "2b", ""};
    const char* no[] = {"no", "n", "H\x85\x92", "never", "OFF", "suxx", "~2B"};
    // One capture spans both loops: none of the accepted words may cause a message.
    testing::internal::CaptureStderr();
    for (const char* w : yes) EXPECT_TRUE(parse_bool(w, "ANSI")) << w;
    for (const char* w : no) EXPECT_FALSE(parse_bool(w, "ANSI")) << w;
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
    // "Nope" begins with an accepted word and is still refused, so the whole value has to match.
    // The answer is then false, with the message.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parse_bool("Nope", "ANSI"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Value (Nope) of boolean option (ANSI) is not 'Yes' or 'No', 'No' assumed\n");
}

TEST_F(ConfigTest, Periods) {
    cfg.ANSI = false;
    // A number without a unit counts days, so "3" is 259200 seconds. In "10 m" the blank itself is
    // taken as an unknown unit, which gives ten days and not ten minutes. The upper edge is that
    // of int: 24855 days are 2147472000 seconds and fit under 2147483647, 24856 days would be
    // 2147558400 and do not. Zero and negative periods are out of range as well, while a lone "-"
    // has no digits and is a syntax error.
    struct {
        const char* value;
        int seconds;
        const char* error;
    } cases[] = {
        {"12h", 43200, ""},
        {"3", 3 * 86400, ""},
        {"90m", 5400, ""},
        {"30s", 30, ""},
        {"2D", 2 * 86400, ""},
        {"10 m", 10 * 86400, "Error: Unknown modifier in PINGPERIOD, days assumed\n"},
        {"x", 604800, "Error: Syntax error: x\n"},
        {"", 604800, "Error: Syntax error: \n"},
        {"24855d", 24855 * 86400, ""},
        {"2147483647s", 2147483647, ""},
        {"24856d", 604800,
         "Error: Value (24856d) of period option (PINGPERIOD) is out of range, default assumed\n"},
        {"999999999999999999d", 604800,
         "Error: Value (999999999999999999d) of period option (PINGPERIOD) is out of range, "
         "default assumed\n"},
        {"0", 604800,
         "Error: Value (0) of period option (PINGPERIOD) is out of range, default assumed\n"},
        {"-1h", 604800,
         "Error: Value (-1h) of period option (PINGPERIOD) is out of range, default assumed\n"},
        {"-", 604800, "Error: Syntax error: -\n"},
    };
    for (const auto& c : cases) {
        // A capture per value ties each message to the value that caused it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse_period(c.value, "PINGPERIOD", 604800), c.seconds) << c.value;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.value;
    }
}

TEST_F(ConfigTest, LinesApplyByKeyword) {
    cfg.ANSI = false;
    testing::internal::CaptureStderr();
    // The keyword is found in any letter case, but the value keeps its own.
    apply_config_line("inbound /Var/In");
    apply_config_line("DBTIMEOUT 5d");
    apply_config_line("CMDLIMIT 50");
    apply_config_line("PINGPERIOD 12h");
    // One HOLD line yields one rule per address, in the order written; a leading minus makes an
    // excluding rule.
    apply_config_line("HOLD 2:5020/1 -2:5020/2");
    apply_config_line("MAP /maps");
    apply_config_line("BOGUS value");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(cfg.INBOUND.c_str(), "/Var/In");
    // The unit is dropped and not applied: "5d" gives 5, not 432000.
    EXPECT_EQ(cfg.DBTIMEOUT, 5);
    // A limit under the minimum is raised to 100 with an error, not ignored.
    EXPECT_EQ(cfg.CMDLIMIT, 100);
    EXPECT_EQ(cfg.PINGPERIOD, 43200);
    // ASSERT stops the test here on a wrong size, before the lines below index the rules.
    ASSERT_EQ(hold_rules.size(), 2u);
    EXPECT_TRUE(hold_rules[0].include);
    EXPECT_FALSE(hold_rules[1].include);
    EXPECT_EQ(hold_rules[1].pattern.node, 2);
    EXPECT_TRUE(cfg.MAP_set);
    EXPECT_EQ(err,
              "Warning: Value (5d) of DBTIMEOUT is plain seconds, \"d\" ignored\n"
              "Error: Config: CMDLIMIT < 100: 50\nError: Vask.CFG: Unknown parameter BOGUS\n");
}

// A number that does not fit its option is refused by name and the earlier
// value stays; it is never wrapped into a small or negative one.
TEST_F(ConfigTest, NumbersOutOfRangeAreRefused) {
    cfg.ANSI = false;
    struct {
        const char* line;
        // A pointer to member lets one table check different int options of the record.
        int config_record::*field;
        int expected;
        const char* error;
    } cases[] = {
        {"DBTIMEOUT 3000000000", &config_record::DBTIMEOUT, 691200,
         "Error: Value (3000000000) of numeric option (DBTIMEOUT) is out of range, ignored\n"},
        {"DBTIMEOUT -1", &config_record::DBTIMEOUT, 691200,
         "Error: Value (-1) of numeric option (DBTIMEOUT) is out of range, ignored\n"},
        {"DBTIMEOUT 0", &config_record::DBTIMEOUT, 691200,
         "Error: Value (0) of numeric option (DBTIMEOUT) is out of range, ignored\n"},
        {"DBTIMEOUT 2147483647", &config_record::DBTIMEOUT, 2147483647, ""},
        {"CMDLIMIT 99999999999999999999", &config_record::CMDLIMIT, 400,
         "Error: Value (99999999999999999999) of numeric option (CMDLIMIT) is out of range, "
         "ignored\n"},
        {"CMDLIMIT 2147483648", &config_record::CMDLIMIT, 400,
         "Error: Value (2147483648) of numeric option (CMDLIMIT) is out of range, ignored\n"},
        {"CMDLIMIT -5", &config_record::CMDLIMIT, 100, "Error: Config: CMDLIMIT < 100: -5\n"},
        {"CMDLIMIT 2147483647", &config_record::CMDLIMIT, 2147483647, ""},
        {"ZIPMAIL -3", &config_record::ZIPMAIL, -3, ""},
        {"ZIPMAIL x", &config_record::ZIPMAIL, 0, ""},
        {"ZIPMAIL -99999999999", &config_record::ZIPMAIL, 0,
         "Error: Value (-99999999999) of numeric option (ZIPMAIL) is out of range, ignored\n"},
        {"ANNOUNCEPERIOD -7", &config_record::ANNOUNCEPERIOD, 604800,
         "Error: Value (-7) of period option (ANNOUNCEPERIOD) is out of range, default assumed\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh record, so the expected 691200 and 400 are the defaults
        // that a refused value leaves in place. CMDLIMIT -5 is no such case: it fits an int and is
        // raised to the minimum of 100.
        cfg = config_record{};
        // The fresh record has replaced the ANSI value set at the top.
        cfg.ANSI = false;
        testing::internal::CaptureStderr();
        apply_config_line(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.line;
        EXPECT_EQ(cfg.*c.field, c.expected) << c.line;
    }
}

TEST_F(ConfigTest, AnsiAloneTurnsColoursOn) {
    cfg.ANSI = false;
    apply_config_line("ANSI");
    EXPECT_TRUE(cfg.ANSI);
}

TEST_F(ConfigTest, BadAddressEndsTheConfiguration) {
    EXPECT_THROW(apply_config_line("ADDRESS 2:x/1"), Ex_Arg);
    EXPECT_THROW(apply_config_line("HOLD 2:5020/"), Ex_Arg);
}

TEST_F(ConfigTest, EmptyCommandsAreConfigurationErrors) {
    for (const char* keyword : {"ZIPCMD", "UNZIPCMD", "DELIVERCOMMAND"}) {
        try {
            apply_config_line(keyword);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << keyword;
        } catch (const Ex_Fail& e) {
            EXPECT_EQ(std::string(e.what.c_str()), std::string("Empty command for ") + keyword);
        }
    }
}

}  // namespace
