// Attribute rewriting and Via lines on stored messages: only the named
// bytes change, and bad files are refused unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rif/msg_edit.h"
#include "testing/home_fixture.h"
#include "testing/msg_files.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

// Writes a message, applies one change from msg_edit and compares the complete file with a message
// built from the expected values, so a change to any other byte fails the test too. with_attribute
// builds both sides of the attribute tests from the same text, leaving the attribute word as their
// only difference. The refusal tests also check that a truncated file keeps its bytes.
class MsgEditTest : public HomeTest {
protected:
    std::string with_attribute(const std::string& text, uint16_t attribute) {
        msg_testing::header_fields f;
        f.attribute = attribute;
        return msg_testing::message(f, text);
    }
    std::string name = file("3.msg");
    const std::string text = std::string("\x01INTL 1:2/3 4:5/6\rBody\r") + '\0';
};

struct attribute_case {
    uint16_t before;
    uint16_t after;
};

TEST_F(MsgEditTest, MarkSentSetsOnlyTheSentBit) {
    // 0x0181 | 0x0008 gives 0x0189, and a message already marked sent stays as it is.
    const attribute_case cases[] = {{0x0000, 0x0008}, {0x0181, 0x0189}, {0x0008, 0x0008}};
    for (const attribute_case& c : cases) {
        write_file(name, with_attribute(text, c.before));
        msg_mark_sent(name.c_str());
        EXPECT_EQ(read_file(name), with_attribute(text, c.after)) << std::hex << c.before;
    }
}

TEST_F(MsgEditTest, CleanBadFlagsKeepsTheMaskBits) {
    // 0x034E is exactly the set of bits to be cleared (0x0002, 0x0004, 0x0008, 0x0040, 0x0100 and
    // 0x0200), so it becomes 0 and 0xFFFF becomes 0xFCB1. The receipt and audit bits 0x7000
    // survive.
    const attribute_case cases[] = {
        {0xFFFF, 0xFCB1}, {0x034E, 0x0000}, {0x0091, 0x0091}, {0x7000, 0x7000}};
    for (const attribute_case& c : cases) {
        write_file(name, with_attribute(text, c.before));
        msg_clean_bad_flags(name.c_str());
        EXPECT_EQ(read_file(name), with_attribute(text, c.after)) << std::hex << c.before;
    }
}

TEST_F(MsgEditTest, AttributeChangesRefuseMissingAndTruncatedFiles) {
    try {
        msg_clean_bad_flags(name.c_str());
        FAIL() << "a missing file was changed";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.where, "msg_clean_bad_flags");
        EXPECT_EQ(e.what, "Can't open " + string(name.c_str()));
    }
    // 120 bytes end before the attribute word at offset 186; the header read must fail before
    // anything is written.
    const std::string truncated = with_attribute("", 0).substr(0, 120);
    write_file(name, truncated);
    EXPECT_THROW(msg_mark_sent(name.c_str()), Ex_Fail);
    EXPECT_THROW(msg_clean_bad_flags(name.c_str()), Ex_Fail);
    EXPECT_EQ(read_file(name), truncated);
}

// The paths below are given as "2:5020/100" and "2:5030/7"; the written lines carry the full form
// with point and domain.
const std::string via_100 = "\x01Via 2:5020/100.0@fidonet, relayed with VASK\r";
const std::string via_7 = "\x01Via 2:5030/7.0@fidonet, relayed with VASK\r";

struct via_case {
    const char* label;
    std::string text_before;
    std::string text_after;
};

TEST_F(MsgEditTest, ViaLinesGoBeforeTheTerminatingZero) {
    const std::vector<addr> path = {addr(string("2:5020/100")), addr(string("2:5030/7"))};
    // The first two cases must end up identical: an existing zero is overwritten and written
    // again, a missing one is added.
    const via_case cases[] = {
        {"text ending in its zero", std::string("Body\r") + '\0',
         "Body\r" + via_100 + via_7 + '\0'},
        {"text without a zero", "Body\r", "Body\r" + via_100 + via_7 + '\0'},
        {"no text at all", "", via_100 + via_7 + '\0'},
    };
    for (const via_case& c : cases) {
        SCOPED_TRACE(c.label);
        msg_testing::header_fields f;
        f.subject = "";  // the header's last bytes stay put even when they are zero
        write_file(name, msg_testing::message(f, c.text_before));
        msg_add_via_lines(name.c_str(), path);
        EXPECT_EQ(read_file(name), msg_testing::message(f, c.text_after));
    }
}

TEST_F(MsgEditTest, HeaderEndingInZeroIsNotOverwritten) {
    std::string header = msg_testing::header_bytes({});
    // Looking at the last byte alone would give position 189 here and put the first Via line over
    // the header's final byte.
    header.back() = '\0';
    write_file(name, header);
    msg_add_via_lines(name.c_str(), {addr(string("2:5020/100"))});
    EXPECT_EQ(read_file(name), header + via_100 + '\0');
}

TEST_F(MsgEditTest, ViaLinesRefuseMissingAndTruncatedFiles) {
    try {
        msg_add_via_lines(name.c_str(), {});
        FAIL() << "a missing file was changed";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.what, "Can't reopen " + string(name.c_str()));
    }
    // These 51 bytes end in a zero, so the size has to be checked before that byte is taken for
    // the end of a text.
    const std::string truncated = std::string(50, 'x') + '\0';
    write_file(name, truncated);
    EXPECT_THROW(msg_add_via_lines(name.c_str(), {addr(string("2:5020/100"))}), Ex_Fail);
    EXPECT_EQ(read_file(name), truncated);
}

}  // namespace
