// Tests of the binary file handle against the real file system.
#include "port/file_handle.h"

#include <gtest/gtest.h>
#include <cerrno>

#include "testing/scratch_dir.h"

namespace port {
namespace {

using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

TEST(FileHandle, WritesReadsAndCutsAtOffsets) {
    ScratchDir dir;
    file_handle f;
    ASSERT_EQ(f.open(dir.file("a.bin"), open_mode::create_new), 0);
    ASSERT_EQ(f.write_at(0, "hello world", 11), 0);
    // Replaces bytes 6 to 10 in place, so the file stays 11 bytes long.
    ASSERT_EQ(f.write_at(6, "WORLD", 5), 0);
    char buffer[32];
    size_t got = 0;
    // Asks for 32 bytes from offset 3 of 11, so 8 arrive and the call still returns 0.
    ASSERT_EQ(f.read_at(3, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "lo WORLD");  // short only at the end
    ASSERT_EQ(f.truncate(5), 0);
    long long size = 0;
    ASSERT_EQ(f.size(size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(f.sync(), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read_file(dir.file("a.bin")), "hello");
}

TEST(FileHandle, OpenModesReportTheirFailures) {
    ScratchDir dir;
    write_file(dir.file("there"), "x");
    file_handle f;
    EXPECT_EQ(f.open(dir.file("missing"), open_mode::read_only), ENOENT);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.open(dir.file("there"), open_mode::create_new), EEXIST);
    // The handle is reused after two failed opens. The file held one byte, which this mode cuts
    // away.
    ASSERT_EQ(f.open(dir.file("there"), open_mode::create_always), 0);
    // Starts at -1 so that the 0 expected below can only come from the call.
    long long size = -1;
    ASSERT_EQ(f.size(size), 0);
    EXPECT_EQ(size, 0);
    // Creating a file does not create the directory above it, so even this mode fails with ENOENT.
    EXPECT_EQ(f.open(dir.path() + "\\missing\\x", open_mode::create_always), ENOENT);
}

}  // namespace
}  // namespace port
