// Copying and moving files in scratch directories; moves across file systems
// use /dev/shm when it is a file system of its own.
#include "fs/copy.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <random>

#include "fs/file_ops.h"
#include "port/files.h"
#include "testing/failure_text.h"
#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

using port::testing::read_file;
using port::testing::ScratchDir;
using port::testing::write_file;

using failure_testing::failure_of;

// The failure of copying from to to with the system error e.
std::string copy_failure(const std::string& from, const std::string& to, int e) {
    // The errno appears as a bare number, so on Linux, where EEXIST is 17, the text ends in
    // "(17)".
    return "Do_Copy: DosCopy error copying " + from + " to " + to + " (" + std::to_string(e) + ")";
}

// A fresh directory under /dev/shm, removed with its contents at the end.
class ShmDir {
public:
    ShmDir() {
        std::error_code ec;
        std::string name = "/dev/shm/vask_fs_" + std::to_string(std::random_device{}());
        // The path is kept only when this call made the directory. For one that already existed
        // create_directory answers false, and the destructor then leaves it alone.
        if (std::filesystem::create_directory(name, ec)) path_ = name;
    }
    ~ShmDir() {
        std::error_code ignored;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class CopyTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    ScratchDir dir;
    // Both names are built from dir, so they must stay declared after it. Neither file exists
    // until a test writes it.
    std::string from = dir.file("from.zip");
    std::string to = dir.file("to.zip");
};

TEST_F(CopyTest, CopyTakesDataAndAttributes) {
    write_file(from, "payload");
    // False where the file system refuses user attributes; the test then checks the data alone.
    bool attributes = port::set_xattr(from, "user..SUBJECT", "desc") == 0;
    // The source is named with a backslash as separator and must still lead to the same file as
    // `from`.
    Do_Copy((dir.path() + "\\from.zip").c_str(), to.c_str());
    EXPECT_EQ(read_file(to), "payload");
    EXPECT_EQ(read_file(from), "payload");
    std::string value;
    if (attributes) {
        ASSERT_EQ(port::get_xattr(to, "user..SUBJECT", value), 0);
        EXPECT_EQ(value, "desc");
    }
}

TEST_F(CopyTest, CopyNeverReplacesATarget) {
    write_file(from, "new");
    write_file(to, "old");
    EXPECT_EQ(failure_of([&] { Do_Copy(from.c_str(), to.c_str()); }),
              copy_failure(from, to, EEXIST));
    EXPECT_EQ(read_file(from), "new");
    EXPECT_EQ(read_file(to), "old");
    // The target still exists here, yet the error is ENOENT: a missing source is reported ahead of
    // an existing target.
    EXPECT_EQ(failure_of([&] { Do_Copy(dir.file("none").c_str(), to.c_str()); }),
              copy_failure(dir.file("none"), to, ENOENT));
}

TEST_F(CopyTest, RenameWithinAFileSystem) {
    write_file(from, "payload");
    vask_rename(from.c_str(), to.c_str());
    EXPECT_FALSE(port::exists(from));
    EXPECT_EQ(read_file(to), "payload");
}

TEST_F(CopyTest, RenameNeverReplacesATarget) {
    write_file(from, "new");
    write_file(to, "old");
    // The refused rename falls back to the copy, which refuses the target too, so the message is
    // that of Do_Copy.
    EXPECT_EQ(failure_of([&] { vask_rename(from.c_str(), to.c_str()); }),
              copy_failure(from, to, EEXIST));
    EXPECT_EQ(read_file(from), "new");
    EXPECT_EQ(read_file(to), "old");
}

TEST_F(CopyTest, RenameAcrossFileSystemsCopiesAndDeletes) {
    ShmDir other;
    if (!other.ok()) GTEST_SKIP() << "no writable /dev/shm";
    std::string source = other.file("from.zip");
    write_file(source, "payload");
    // A real rename serves as the probe. Should it succeed, the source has moved already, which
    // does no harm as the test is then skipped.
    if (port::rename_noreplace(source, to) != EXDEV)
        GTEST_SKIP() << "/dev/shm is on the same file system";
    // ENOENT shows that the failed probe left no target behind; one left there would make the copy
    // below fail with EEXIST.
    ASSERT_EQ(port::remove_file(to), ENOENT);
    bool attributes = port::set_xattr(source, "user..SUBJECT", "desc") == 0;
    vask_rename(source.c_str(), to.c_str());
    EXPECT_FALSE(port::exists(source));
    EXPECT_EQ(read_file(to), "payload");
    std::string value;
    if (attributes) {
        ASSERT_EQ(port::get_xattr(to, "user..SUBJECT", value), 0);
        EXPECT_EQ(value, "desc");
    }
}

// The platform's services with the rename failing as across file systems
// and the delete failing with `remove_error` (0: the real delete).
file_ops cross_device_ops(int remove_error) {
    // A copy of the shared table, so the replacements below do not reach other tests.
    file_ops ops = platform_file_ops();
    // Fails without touching a file, which forces the fallback even inside one directory and
    // without /dev/shm.
    ops.rename = [](const std::string&, const std::string&) { return EXDEV; };
    // The error is captured by value because the lambda outlives this call.
    if (remove_error != 0) ops.remove = [remove_error](const std::string&) { return remove_error; };
    return ops;
}

TEST_F(CopyTest, FallbackKeepsTheCopyWhenTheSourceCannotBeDeleted) {
    write_file(from, "payload");
    EXPECT_EQ(
        failure_of([&] { move_file_with(cross_device_ops(EBUSY), from.c_str(), to.c_str()); }),
        "vask_rename: Can't unlink (" + from + ")");
    // The payload exists twice now: the copy was complete before the delete failed, and it is not
    // taken back.
    EXPECT_EQ(read_file(to), "payload");
    EXPECT_EQ(read_file(from), "payload");
}

TEST_F(CopyTest, FallbackCopyFailureKeepsTheSource) {
    write_file(from, "payload");
    // The directories "no/dir" are missing, so the copy fails. The table holds the real delete
    // here, so the source survives only because the delete is never reached.
    std::string nowhere = dir.file("no/dir/to.zip");
    EXPECT_EQ(
        failure_of([&] { move_file_with(cross_device_ops(0), from.c_str(), nowhere.c_str()); }),
        copy_failure(from, nowhere, ENOENT));
    EXPECT_EQ(read_file(from), "payload");
    // The same table with a target that can be created runs the fallback to its end: copy, then
    // delete.
    move_file_with(cross_device_ops(0), from.c_str(), to.c_str());
    EXPECT_FALSE(port::exists(from));
    EXPECT_EQ(read_file(to), "payload");
}

}  // namespace
