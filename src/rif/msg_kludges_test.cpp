// Reading message text lines (pieces, zero bytes, end of text) and picking
// out kludge lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/file_handle.h"
#include "rif/msg_kludges.h"
#include "testing/msg_files.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::ScratchDir;
using port::testing::write_file;

class MsgKludgesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    // An ASSERT that fails here returns from this helper only, not from the test that called it.
    void open_text(const std::string& text) {
        write_file(name, msg_testing::message({}, text));
        ASSERT_EQ(file.open(name, port::open_mode::read_only), 0);
    }
    // Every line load_line gives before the end of the text.
    std::vector<std::string> lines_of(const std::string& text) {
        open_text(text);
        msg_text_reader in(file);
        std::vector<std::string> lines;
        string line;
        try {
            // The bound keeps a reader that never reports the end of the text from hanging the
            // test; it would give 100 lines, which match no case.
            for (int i = 0; i < 100; ++i) {
                load_line(in, line);
                lines.push_back(line.c_str());
            }
        } catch (const Ex_EOF& e) {
            EXPECT_EQ(e.where, "mail load_line");
        }
        return lines;
    }
    ScratchDir dir;
    // This initializer uses dir, so dir must stay declared above it.
    std::string name = dir.file("1.msg");
    port::file_handle file;
};

struct line_case {
    const char* label;
    std::string text;
    std::vector<std::string> lines;
};

TEST_F(MsgKludgesTest, LinesEndAtTheTextsEnd) {
    const std::string x10(10, 'x');
    // Texts with a zero byte inside need an explicit length, or the string would stop at that
    // zero. In the last case the first piece takes 10 x, the zero and 4084 y, and is cut to the 10
    // x; the remaining 916 y form the second piece.
    const line_case cases[] = {
        {"carriage returns end lines", std::string("one\rtwo\r\0", 9), {"one", "two"}},
        {"line feeds are dropped", "a\r\nb\nc", {"a", "bc"}},
        {"a zero byte cuts its line", std::string("ab\0cd\rx\r", 8), {"ab", "x"}},
        {"an empty line ends the text", "a\r\rb\r", {"a"}},
        {"no text at all", "", {}},
        {"the terminating zero ends the text", std::string("a\r\0b\r", 5), {"a"}},
        {"a long line is joined", std::string(5000, 'y') + "\r", {std::string(5000, 'y')}},
        // The zero cuts only the first 4095-byte piece; the second is kept.
        {"a zero byte cuts one piece only",
         x10 + '\0' + std::string(5000, 'y') + "\r",
         {x10 + std::string(5000 - 4084, 'y')}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(lines_of(c.text), c.lines);
    }
}

TEST_F(MsgKludgesTest, KludgesAreSplitIntoNameAndValue) {
    // A \x escape takes in every hexadecimal digit after it, so a kludge name beginning with A to
    // F would need its literal split after \x01. The names here begin with other letters.
    open_text(
        "\x01MSGID: 1:2/3 abcd\r"
        "plain text\r"
        "\x01NOVALUE\r"
        "\x01INTL\t 1:2/3 4:5/6  \r"
        "\x01PID: \r");
    msg_text_reader in(file);
    string name, value;
    next_kludge(in, name, value);
    EXPECT_EQ(name, "MSGID");
    EXPECT_EQ(value, "1:2/3 abcd");
    // This call passes over the plain line and NOVALUE, which has no blank or tab. The tab after
    // INTL separates as a blank does, and the blank inside the value stays.
    next_kludge(in, name, value);
    EXPECT_EQ(name, "INTL");
    EXPECT_EQ(value, "1:2/3 4:5/6");
    // The blank after "PID:" is enough to make this a kludge with an empty value, which also
    // replaces the value left by the call before.
    next_kludge(in, name, value);
    EXPECT_EQ(name, "PID");
    EXPECT_EQ(value, "");
    EXPECT_THROW(next_kludge(in, name, value), Ex_EOF);
}

}  // namespace
