// The record level of a RIF, byte for byte, in a scratch directory.
#include "rif/rif_records.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/failure_text.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using failure_testing::failure_of;
using port::testing::read_file;
using port::testing::ScratchDir;
using port::testing::write_file;

using namespace std::string_literals;

// Each test starts from one file with exactly the given bytes and works through one open stream,
// so the position left by one call is where the next begins. Results are checked by reading the
// file again by name.
class RifRecordsTest : public testing::Test {
protected:
    void open_file(const std::string& bytes) {
        ASSERT_TRUE(dir.ok());
        write_file(name, bytes);
        ASSERT_EQ(open_rif_stream(stream, name.c_str(), port::open_mode::read_write), 0);
    }

    ScratchDir dir;
    std::string name = dir.file("x.rif");
    rif_stream stream;
};

TEST_F(RifRecordsTest, NumbersAreFourBytesLeastSignificantFirstAndSigned) {
    open_file("");
    putlong(stream, 0x12345678);
    putlong(stream, -2);
    EXPECT_EQ(stream.position, 8);
    EXPECT_EQ(read_file(name), "\x78\x56\x34\x12\xFE\xFF\xFF\xFF"s);

    int32_t value = 0;
    stream.position = 0;
    getlong(stream, value);
    EXPECT_EQ(value, 0x12345678);
    getlong(stream, value);
    EXPECT_EQ(value, -2);
    // Only two of the eight bytes remain from here, so a four-byte read has to fail rather than
    // give half a number.
    stream.position = 6;
    EXPECT_EQ(failure_of([&] { getlong(stream, value); }), "getlong: read failed ()");
}

TEST_F(RifRecordsTest, SignatureRecordTakesTheTrailersPlaceAndIsReadBack) {
    open_file("abc\x03\0\0\0"s);
    // The 10 counts the nine characters and the zero byte; with the letter the stored length is
    // 11, hence the leading 0x0B. The 3 is the trailer value written back after the record.
    add_elem('!', "I=AM=RIF!", 10, stream, 3);
    const std::string signature = "\x0B\0\0\0!I=AM=RIF!\0"s;
    EXPECT_EQ(read_file(name), "abc"s + signature + "\x03\0\0\0"s);
    EXPECT_EQ(stream.position, 22);

    seek_to_tail(stream);
    EXPECT_EQ(stream.position, 3);
    // The trailer now starts at 3 + 4 + 11 = 18, and that is where the records end.
    EXPECT_EQ(stream.tail_end, 18);
    char buffer[rif_record_buffer_size];
    int length = 0;
    get_elem(buffer, rif_record_buffer_size, length, stream);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(std::string(buffer, 11), signature.substr(4));
    EXPECT_EQ(stream.position, stream.tail_end);
}

TEST_F(RifRecordsTest, AddingARecordToAFileWithoutTrailerFails) {
    open_file("ab");
    EXPECT_EQ(failure_of([&] { add_elem('P', "x", 2, stream, 0); }),
              "add_elem: write fail for type P ()");
    EXPECT_EQ(read_file(name), "ab");
}

TEST_F(RifRecordsTest, RecordLongerThanTheBufferIsRefusedBeforeItIsRead) {
    open_file("\x06\0\0\0Dabcde\0\0\0\0"s);
    seek_to_tail(stream);
    char buffer[5];
    int length = 0;
    EXPECT_EQ(failure_of([&] { get_elem(buffer, 5, length, stream); }),
              "get_elem: elem. buffer overflow ()");
    // The length word has already been read and stored when the record is refused.
    EXPECT_EQ(length, 6);
}

}  // namespace
