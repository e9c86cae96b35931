// Tests of the lock file against the real file system.
#include "port/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <cerrno>

#include "port/files.h"
#include "testing/scratch_dir.h"

namespace port {
namespace {

using testing::ScratchDir;

// Takes a lock file in a scratch directory and opens it again from the same process. An flock
// belongs to the open file description, not the process, so the second open is refused until the
// first descriptor is closed. Failed calls must leave the caller's descriptor at -1.
TEST(LockFile, SecondOpenCannotTakeIt) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::string name = dir.path() + "\\TheVask.!!!";
    int first = -1;
    ASSERT_EQ(lock_file_open(name, first), 0);
    EXPECT_TRUE(is_regular_file(dir.file("TheVask.!!!")));
    EXPECT_NE(fcntl(first, F_GETFD) & FD_CLOEXEC, 0);

    int second = -1;
    EXPECT_EQ(lock_file_open(name, second), EWOULDBLOCK);
    EXPECT_EQ(second, -1);

    lock_file_close(first);
    // Closing did not delete the file, so this locks the existing one.
    ASSERT_EQ(lock_file_open(name, second), 0);
    lock_file_close(second);
}

TEST(LockFile, MissingDirectory) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    int fd = -1;
    EXPECT_EQ(lock_file_open(dir.file("missing/TheVask.!!!"), fd), ENOENT);
    EXPECT_EQ(fd, -1);
}

}  // namespace
}  // namespace port
