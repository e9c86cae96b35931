// Meaningful lines of a text file, their numbers and errors placed in them.
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/output.h"
#include "testing/scratch_dir.h"

namespace {

using port::testing::ScratchDir;
using port::testing::write_file;

// Feeds small files to the line reader and checks which lines come back, their numbers and the
// text of errors placed in them. Each test writes its text through open_with(), which keeps the
// stream in the fixture's guard while the reader under test only borrows it. The global cfg is
// changed for the length of a test and put back afterwards.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first change, since TearDown copies the whole record back.
        saved = cfg;
        cfg.ANSI = false;
        ASSERT_TRUE(scratch.ok());
    }
    void TearDown() override { cfg = saved; }
    // Opens a file holding text; closed by the guard.
    FILE* open_with(const std::string& text) {
        write_file(name, text);
        FILE* f = open_text_file(name.c_str(), "r", "test", "Can't open");
        // Replacing the guard closes the stream of an earlier call, so a FILE* from that call must
        // not be used any more. Tests that open several files in turn rely on this.
        guard.reset(new stream_guard(f));
        return f;
    }
    config_record saved;
    ScratchDir scratch;
    // Needs scratch to be constructed already, so it must stay declared below it.
    std::string name = scratch.file("list.cfg");
    // Declared last and so destroyed first: the stream is closed before scratch goes away.
    std::unique_ptr<stream_guard> guard;
};

TEST_F(TextFileTest, MeaningfulLinesCountEveryLineOfTheFile) {
    meaningful_lines lines(open_with("; head\r\n\r\n  first\r\n\t\n;x\nsecond  \nthird"));
    std::vector<std::pair<std::string, int>> seen;
    string line;
    while (lines.next(line)) seen.emplace_back(line.c_str(), lines.number());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"first", 3}, {"second  ", 6}, {"third", 7}}));
}

TEST_F(TextFileTest, AFileIsVerbatimOnlyWhenEveryLineIsHandedOverAsItStands) {
    const struct {
        std::string text;
        bool verbatim;
    } cases[] = {
        {"", true},         {"a\nb\n", true},
        {"a\nb", false},    {"a\n\nb\n", false},
        {";x\na\n", false}, {" a\n", false},
        {"a\r\n", false},   {"a\rb\n", false},
        {"a \n", true},     {std::string("a\0b\n", 4), false},
    };
    // The NUL case is built with an explicit length of 4, as a plain literal would end at the NUL.
    // "a \n" stays verbatim because the default trim touches leading white space only.
    for (const auto& c : cases) {
        meaningful_lines lines(open_with(c.text));
        string line;
        while (lines.next(line)) {
        }
        // Read after the loop, because the answer covers just the lines read so far.
        EXPECT_EQ(lines.verbatim(), c.verbatim) << c.text;
    }
    // Both trims count: trailing blanks are lost with line_trim::both.
    EXPECT_FALSE(for_each_meaningful_line(open_with("a \n"), name.c_str(), line_trim::both,
                                          [](const string&) {}));
    EXPECT_TRUE(for_each_meaningful_line(open_with("a \n"), name.c_str(), line_trim::leading,
                                         [](const string&) {}));
}

TEST_F(TextFileTest, ErrorsOfANamedFileNameTheFileAndTheLine) {
    FILE* f = open_with("good\n; note\nbad one\n" + std::string(300, 'z') + "\ngood\n");
    std::vector<std::string> handled;
    testing::internal::CaptureStderr();
    for_each_meaningful_line(f, name.c_str(), line_trim::leading, [&](const string& line) {
        handled.push_back(line.c_str());
        if (line != "good") throw Ex_Arg("reader", "Bad line", line);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: reader: Bad line (bad one at " + name +
                  ":3)\n"
                  "Error: reader: Bad line (" +
                  std::string(80, 'z') + "... at " + name + ":4)\n");
    // Two good and two bad lines: the last "good" is reached only if the walk goes on after both
    // failures.
    EXPECT_EQ(handled.size(), 4u);
}

TEST_F(TextFileTest, AReportGetsTheErrorAlreadyPlaced) {
    FILE* f = open_with("\n\nx\n");
    std::string reported;
    // The handler throws with an empty extra, so the placed text starts with "at" and has no blank
    // before it.
    for_each_meaningful_line(
        f, name.c_str(), line_trim::both,
        [](const string&) { throw Ex_Fail("reader", "Failed", ""); },
        [&](const string& line, const General_Ex& e) {
            reported = std::string(line.c_str()) + "|" + e.extra.c_str();
        });
    EXPECT_EQ(reported, "x|at " + name + ":3");
}

TEST_F(TextFileTest, LocateQuotesTheExtraEscaped) {
    Ex_Arg e("addr::addr", "Invalid argument", "Invalid address 2:5020/\r1");
    locate(e, "links.cfg", 12);
    // The carriage return comes out as a backslash and an "r", so the message stays on one line.
    EXPECT_STREQ(e.extra.c_str(), "Invalid address 2:5020/\\r1 at links.cfg:12");
}

}  // namespace
