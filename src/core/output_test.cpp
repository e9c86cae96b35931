/*
 * Checks console and log output by capturing standard error and reading log files back from a
 * scratch directory. The output code works on the global cfg, so each test sets the options it
 * depends on and the fixture puts the old ones back. The log is buffered and its stream is private
 * to the output code. Tests that read it therefore flush all streams first, and clear cfg.log_open
 * so that later lines stay out of the file.
 */
#include "core/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "core/config.h"
#include "testing/scratch_dir.h"

namespace {

using port::testing::read_file;

// Copies the whole of cfg before each test and restores it afterwards, so a changed level, colour
// or log flag does not leak into the next one.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { saved = cfg; }
    void TearDown() override { cfg = saved; }
    config_record saved;
};

// Each level is printed with and without ANSI. The text holds "%d" to show that it is never taken
// as a format.
TEST_F(OutputTest, ConsoleLinesCarryTheirPrefixes) {
    struct {
        void (*print)(const string&);
        const char* plain;
        const char* ansi;
    } levels[] = {
        {print_info, "*** 100%d\n", "\x1b[32m\x1b[1m*** \x1b[0m100%d\n"},
        {print_notice, "*!* 100%d\n", "\x1b[33m\x1b[1m*!* \x1b[0m100%d\n"},
        {print_warning, "Warning: 100%d\n", "\x1b[35m\x1b[1mWarning:\x1b[0m 100%d\n"},
        {print_error, "Error: 100%d\n", "\x1b[31m\x1b[1mError:\x1b[0m 100%d\n"},
        {print_debug, "Debug: 100%d\n", "\x1b[35mDebug:\x1b[0m 100%d\n"},
    };
    // Without it print_debug() writes nothing and the last row would fail.
    cfg.DEBUG = true;
    for (const auto& lv : levels) {
        for (bool ansi : {false, true}) {
            cfg.ANSI = ansi;
            testing::internal::CaptureStderr();
            lv.print("100%d");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), ansi ? lv.ansi : lv.plain);
        }
    }
}

// An empty extra text still gives "()", and no ", in" is added when no file was passed.
TEST_F(OutputTest, ExceptionLineKeepsEmptyParentheses) {
    cfg.ANSI = false;
    testing::internal::CaptureStderr();
    print_exception(Ex_Fail("tempFileName", "I've tried enough!", ""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: tempFileName: I've tried enough! ()\n");
}

TEST_F(OutputTest, LogGetsPlainLinesAndNoDebugWhenItIsOff) {
    port::testing::ScratchDir scratch;
    cfg.LOGTIME = false;
    cfg.ANSI = true;
    cfg.DEBUG = false;
    testing::internal::CaptureStderr();
    // The directory "missing" does not exist, so the open fails. The error shows on the console
    // and no log becomes active.
    open_log(scratch.file("missing/vask.log").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\x1b[31m\x1b[1mError:\x1b[0m Can't create log file: " +
                  scratch.file("missing/vask.log") + "\n");
    EXPECT_FALSE(cfg.log_open);

    std::string log = scratch.file("vask.log");
    testing::internal::CaptureStderr();
    open_log(log.c_str());
    print_notice("noticed");
    print_debug("hidden");
    std::string console = testing::internal::GetCapturedStderr();
    // A null argument flushes every open output stream, the only way to reach the log's stream
    // from here.
    std::fflush(nullptr);
    cfg.log_open = false;
    EXPECT_EQ(console.find("hidden"), std::string::npos);
    std::string text = read_file(log);
    ASSERT_EQ(text.rfind("\n--- Started: ", 0), 0u) << text;
    // The start text is 14 characters with its leading line end, and the asctime() date is 24
    // without its own. What follows must be exactly that line end and the notice, so a debug line
    // or a colour code in the log would fail here.
    EXPECT_EQ(text.substr(14 + 24), "\n*!* noticed\n");
}

TEST_F(OutputTest, ControlCharactersAreShownEscaped) {
    // Covers the named escapes, the hex form including 0x7f, and bytes above 0x7f, which pass
    // unchanged. The backslashes in the path are not doubled, so the escaped form is for reading
    // and cannot be turned back without doubt.
    const struct {
        std::string outside;
        const char* shown;
    } cases[] = {
        {"plain text, C:\\FTN\\inbound", "plain text, C:\\FTN\\inbound"},
        {"\r\r\r", "\\r\\r\\r"},
        {"a\nb\tc", "a\\nb\\tc"},
        {"\x1b[2Jx\x7f\x01", "\\x1b[2Jx\\x7f\\x01"},
        {"\xe0\xa0", "\xe0\xa0"},  // bytes of another code page stay
    };
    for (const auto& c : cases)
        EXPECT_STREQ(escaped(c.outside.c_str()).c_str(), c.shown) << c.outside;
}

TEST_F(OutputTest, EveryLineIsShownEscapedOnTheConsoleAndInTheLog) {
    port::testing::ScratchDir scratch;
    cfg.LOGTIME = false;
    cfg.ANSI = false;
    testing::internal::CaptureStderr();
    open_log(scratch.file("vask.log").c_str());
    print_error("Unknown RIP type: \r\x1b[2J");
    // The line end sits in the extra text, showing that exception lines are escaped as well.
    print_exception(Ex_Fail("rip::load", "Incomplete RIP", "rip\n1.rip"));
    std::string console = testing::internal::GetCapturedStderr();
    std::fflush(nullptr);
    cfg.log_open = false;
    const std::string want =
        "Error: Unknown RIP type: \\r\\x1b[2J\n"
        "Error: rip::load: Incomplete RIP (rip\\n1.rip)\n";
    EXPECT_EQ(console, want);
    std::string log = read_file(scratch.file("vask.log"));
    // Only the end of the log is compared, because the start line before it holds the current
    // time.
    EXPECT_EQ(log.substr(log.size() - want.size()), want);
}

// The console shows CONSOLE and above; the log gets every level, each line
// after its time, and the lines kept before it opened.
TEST_F(OutputTest, ConsoleLevelAndLogTimeAndEarlyLines) {
    port::testing::ScratchDir scratch;
    cfg.ANSI = false;
    cfg.CONSOLE = output_level::warning;
    testing::internal::CaptureStderr();
    // Must come before the first line: the log is not open yet, and without it "early" and "quiet"
    // would be dropped.
    keep_early_lines();
    print_error("early");
    print_info("quiet");
    open_log(scratch.file("vask.log").c_str());
    print_notice("later");
    print_warning("loud");
    {
        // Lifts the warning limit for this block only; "quiet again" after it is hidden from the
        // console once more.
        console_shows_all all;
        print_info("asked for");
    }
    print_info("quiet again");
    print_fatal("Unhandled exception, VASK stopped.");
    // Goes to the log alone, so it is absent from the expected console text.
    log_exit_code(16);
    std::string console = testing::internal::GetCapturedStderr();
    std::fflush(nullptr);
    cfg.log_open = false;
    EXPECT_EQ(console,
              "Error: early\nWarning: loud\n*** asked for\n"
              "Unhandled exception, VASK stopped.\n");
    std::string log = read_file(scratch.file("vask.log"));
    const std::string stamp = "\\d\\d [A-Z][a-z]{2} \\d\\d:\\d\\d:\\d\\d ";
    const std::string lines[] = {"Error: early",
                                 "\\*\\*\\* quiet",
                                 "\\*!\\* later",
                                 "Warning: loud",
                                 "\\*\\*\\* asked for",
                                 "\\*\\*\\* quiet again",
                                 "Unhandled exception, VASK stopped\\.",
                                 "--- Exit code 16"};
    // The 24 characters are the asctime() date. regex_match() must cover the whole log, so a
    // missing, extra or misplaced line fails the test.
    std::string pattern = "\n--- Started: .{24}\n";
    for (const std::string& line : lines) pattern += stamp + line + "\n";
    EXPECT_TRUE(std::regex_match(log, std::regex(pattern))) << log;
}

TEST_F(OutputTest, PlaceIsAddedToProblemsThatDoNotNameIt) {
    cfg.ANSI = false;
    // The count runs for the whole process and earlier tests have added to it, so only the
    // difference is checked.
    const int before = problems_reported();
    testing::internal::CaptureStderr();
    {
        output_place at("links.cfg", 3);
        print_info("fine");
        print_warning("odd");
        // Already contains " at links.cfg:3", so nothing is appended.
        print_error("bad (x at links.cfg:3)");
    }
    // The place ended with the block, so this line gets none.
    print_error("elsewhere");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** fine\nWarning: odd at links.cfg:3\nError: bad (x at links.cfg:3)\n"
              "Error: elsewhere\n");
    // The warning and the two errors count; the info line does not.
    EXPECT_EQ(problems_reported() - before, 3);
}

TEST_F(OutputTest, QuotedLineIsAtMostEightyCharactersEscaped) {
    const std::string eighty(80, 'x');
    EXPECT_EQ(std::string(quoted_line("").c_str()), "");
    EXPECT_EQ(std::string(quoted_line(eighty.c_str()).c_str()), eighty);
    EXPECT_EQ(std::string(quoted_line((eighty + "y").c_str()).c_str()), eighty + "...");
    // 1000 carriage returns are cut to 80 and then escaped, giving 160 characters and "...".
    // Escaping before the cut would leave only 40 of them.
    const std::string returns(1000, '\r');
    std::string shown;
    for (int i = 0; i < 80; ++i) shown += "\\r";
    EXPECT_EQ(std::string(quoted_line(returns.c_str()).c_str()), shown + "...");
}

}  // namespace
