// The stored message header: field offsets, a round trip that keeps every
// other byte, and refusal of a file shorter than the header.
#include <gtest/gtest.h>

#include <string>

#include "port/file_handle.h"
#include "rif/msg_header.h"
#include "testing/msg_files.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::read_file;
using port::testing::ScratchDir;
using port::testing::write_file;

// Exercises the header functions on a real file: open() writes the given bytes and opens them in
// the fixture's handle, which get_header and put_header then use. The expected bytes come from
// msg_testing::message or are patched by hand, so field offsets and byte order are checked
// independently of the accessors. The failure tests use a file that is too short and a handle that
// cannot write.
class MsgHeaderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    void open(const std::string& data, port::open_mode mode = port::open_mode::read_write) {
        write_file(name, data);
        ASSERT_EQ(file.open(name, mode), 0);
    }
    ScratchDir dir;
    std::string name = dir.file("1.msg");
    port::file_handle file;
};

TEST_F(MsgHeaderTest, FieldsAreReadFromTheirOffsets) {
    msg_testing::header_fields f;
    // The two bytes of each word differ and no two fields share a value, so swapped bytes (0x3412
    // for 0x1234) or a mixed-up offset would be noticed.
    f.orig_net = 0x1234;
    f.orig_node = 0x0102;
    f.dest_net = 0xFEDC;
    f.dest_node = 0x0304;
    f.attribute = 0x8091;
    f.subject = "C:\\files\\nodelist.zip";
    open(msg_testing::message(f, "text\r"));
    msg_header h;
    get_header(file, h, name.c_str());
    EXPECT_EQ(h.orig_net(), 0x1234);
    EXPECT_EQ(h.orig_node(), 0x0102);
    EXPECT_EQ(h.dest_net(), 0xFEDC);
    EXPECT_EQ(h.dest_node(), 0x0304);
    EXPECT_EQ(h.attribute(), 0x8091);
    EXPECT_EQ(std::string(h.subject().c_str()), f.subject);
}

TEST_F(MsgHeaderTest, RoundTripChangesOnlyTheAttributeWord) {
    const std::string original = msg_testing::message({}, "\x01INTL 1:2/3 4:5/6\rBody\r") + '\0';
    open(original);
    msg_header h;
    get_header(file, h, name.c_str());
    // The low byte is stored first, so 0xA55A must appear in the file as 5A, then A5.
    h.set_attribute(0xA55A);
    put_header(file, h, name.c_str());
    // Closed first, so that the comparison reads what the handle has finished writing.
    file.close();
    std::string expected = original;
    expected[msg_layout::attribute_offset] = '\x5A';
    expected[msg_layout::attribute_offset + 1] = '\xA5';
    EXPECT_EQ(read_file(name), expected);
}

// The bytes after the field (the date) must not run into the subject.
TEST_F(MsgHeaderTest, SubjectWithoutTerminatingZeroIsTheWholeField) {
    msg_testing::header_fields f;
    f.subject = std::string(msg_layout::subject_size, 'x');
    open(msg_testing::message(f, ""));
    msg_header h;
    get_header(file, h, name.c_str());
    EXPECT_EQ(std::string(h.subject().c_str()), f.subject);
}

TEST_F(MsgHeaderTest, FileShorterThanTheHeaderIsRefused) {
    // One byte short of the header: the attribute word is complete, yet the read must still be
    // refused.
    open(msg_testing::message({}, "").substr(0, 189));
    msg_header h;
    try {
        get_header(file, h, name.c_str());
        FAIL() << "a truncated header was accepted";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.where, "get_header");
        EXPECT_EQ(std::string(e.what.c_str()), "Can't read *.msg header of " + name);
        EXPECT_EQ(e.extra, "file shorter than 190 bytes");
    }
}

TEST_F(MsgHeaderTest, WriteFailureNamesTheHeader) {
    // Through a read-only handle get_header still works, which leaves the write as the step that
    // fails.
    open(msg_testing::message({}, ""), port::open_mode::read_only);
    msg_header h;
    get_header(file, h, name.c_str());
    try {
        put_header(file, h, name.c_str());
        FAIL() << "writing through a read-only handle succeeded";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.where, "msg_mark_sent");
        EXPECT_EQ(std::string(e.what.c_str()), "Can't write *.msg header of " + name);
    }
}

}  // namespace
