// Tests of the file services against the real file system, each in its own
// scratch directory.
#include "port/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <algorithm>
#include <cerrno>
#include <random>

#include <vector>

#include "testing/scratch_dir.h"

namespace port {
namespace {

using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

// Runs the file services on real files, links, directories and a fifo, and compares the error
// numbers they return, 0 for success, with what is then on disk. GoogleTest builds a new fixture
// for each test, so each has its own scratch directory, and the fatal check in SetUp keeps a body
// from running when that directory could not be made. Names are often passed in with backslashes
// and looked up again with slashes, so both spellings must reach the same entry. The tests share
// the process, so the one that changes the current directory has to change it back.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    ScratchDir dir;
};

// Permission bits with the set-id and sticky bits but without the file type. A failed stat gives
// 0, so a missing file cannot pass for one of mode 0640 or 0644.
mode_t mode_of(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(FilesTest, BackslashNamesReachTheFileSystem) {
    std::string sub = dir.path() + "\\sub";
    ASSERT_EQ(make_dir(sub), 0);
    EXPECT_EQ(make_dir(sub), EEXIST);
    FILE* f = open_stream(sub + "\\a.txt", "wb");
    ASSERT_NE(f, nullptr);
    fputs("hello", f);
    fclose(f);
    EXPECT_EQ(read_file(dir.file("sub/a.txt")), "hello");
    EXPECT_EQ(native("a\\b/c\\"), "a/b/c/");
    EXPECT_EQ(remove_file(sub + "\\a.txt"), 0);
    EXPECT_FALSE(exists(dir.file("sub/a.txt")));
    EXPECT_EQ(remove_file(sub + "\\a.txt"), ENOENT);
}

TEST_F(FilesTest, KindsOfEntries) {
    write_file(dir.file("file"), "12345");
    ASSERT_EQ(make_dir(dir.file("dir")), 0);
    ASSERT_EQ(symlink("file", dir.file("to_file").c_str()), 0);
    ASSERT_EQ(symlink("dir", dir.file("to_dir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    // The links show which question follows them: existence is asked of the link itself, so a
    // dangling one exists; a link to a file is not a regular file; a link to a directory does
    // count as a directory.
    struct Case {
        const char* name;
        bool exists, regular, directory;
    } cases[] = {
        {"file", true, true, false},      {"dir", true, false, true},
        {"to_file", true, false, false},  {"to_dir", true, false, true},
        {"dangling", true, false, false}, {"missing", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exists(dir.file(c.name)), c.exists);
        EXPECT_EQ(is_regular_file(dir.file(c.name)), c.regular);
        EXPECT_EQ(is_directory(dir.file(c.name)), c.directory);
    }
}

TEST_F(FilesTest, ProbeForReadingTellsWhatCanBeRead) {
    write_file(dir.file("file"), "12345");
    ASSERT_EQ(symlink("file", dir.file("to_file").c_str()), 0);
    ASSERT_EQ(make_dir(dir.file("dir")), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);  // no writer: a plain open would wait
    struct Case {
        const char* name;
        int error;
        bool regular;
    } cases[] = {
        {"file", 0, true},  {"to_file", 0, true},       {"dir", 0, false},
        {"fifo", 0, false}, {"missing", ENOENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected answer, so the check passes only if the probe
        // really wrote the flag. After an error the flag is not looked at.
        bool regular = !c.regular;
        EXPECT_EQ(probe_for_reading(dir.file(c.name), regular), c.error);
        if (c.error == 0) {
            EXPECT_EQ(regular, c.regular);
        }
    }
    if (geteuid() == 0) return;  // root reads a file of mode 000 all the same
    ASSERT_EQ(chmod(dir.file("file").c_str(), 0), 0);
    bool regular = false;
    EXPECT_EQ(probe_for_reading(dir.file("file"), regular), EACCES);
}

TEST_F(FilesTest, WholeFileReadUpToALimit) {
    std::string name = dir.file("data");
    std::string big(70000, 'x');
    // A NUL as the last byte shows up a reader that takes the length from a terminator.
    big[69999] = '\0';
    write_file(name, big);
    std::string got = "old";
    // One byte over the limit. The buffer grows 16384, 32768, 65536 and then to limit + 1 = 70000,
    // which the file fills, so 70000 > 69999 gives EFBIG. The output is assigned only on success,
    // hence "old" stays. With a limit of 70000 the last room is 70001, and the short read marks
    // the end.
    EXPECT_EQ(read_whole_file(name, got, 69999), EFBIG);
    EXPECT_EQ(got, "old");
    ASSERT_EQ(read_whole_file(name, got, 70000), 0);
    EXPECT_EQ(got, big);
    write_file(name, "");
    ASSERT_EQ(read_whole_file(name, got, 0), 0);
    EXPECT_EQ(got, "");
    EXPECT_EQ(read_whole_file(dir.file("missing"), got, 10), ENOENT);
    // Opening a directory read-only succeeds; it is the read that fails, and its errno must come
    // through.
    EXPECT_EQ(read_whole_file(dir.path(), got, 1 << 20), EISDIR);
}

// Chunks as a byte-by-byte reader makes them, whatever the chunk size and
// wherever the stream's buffer ends: NULs, CRs and long lines included.
TEST_F(FilesTest, LineChunksAreThoseOfAByteByByteReader) {
    // The fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 random(11);
    const char alphabet[] = {'a', 'b', ' ', '\n', '\r', '\0', 'z'};
    std::string data;
    for (int i = 0; i < 40000; ++i) data += alphabet[random() % sizeof alphabet];
    data += std::string(9000, 'x');  // a line longer than the stream's buffer
    const std::string name = dir.file("lines");
    write_file(name, data);
    // Size 2 leaves room for one byte beside the terminator, while 10000 has room for the whole
    // run of 9000 x's in one chunk.
    for (int size : {2, 3, 64, 4097, 10000}) {
        FILE* f = fopen(name.c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::vector<char> chunk(size);
        std::size_t at = 0;
        for (int n; (n = read_line_chunk(f, chunk.data(), size)) > 0;) {
            // The model reader: a chunk ends after a newline, after size - 1 bytes or at the end
            // of the data, whichever comes first.
            std::size_t expected = 0;
            while (expected < static_cast<std::size_t>(size - 1) && at + expected < data.size())
                if (data[at + expected++] == '\n') break;
            ASSERT_EQ(n, static_cast<int>(expected)) << "size " << size << " at " << at;
            ASSERT_EQ(std::string(chunk.data(), n), data.substr(at, n)) << "size " << size;
            ASSERT_EQ(chunk[n], '\0');
            at += n;
        }
        // A return of 0 ends the loop, so this tells the true end of the file from a reader that
        // gave up early.
        EXPECT_EQ(at, data.size()) << "size " << size;
        fclose(f);
    }
}

// A few files and many (which helper threads share): each answer lands in
// the place of its name.
TEST_F(FilesTest, ManyFilesAreRemovedEachWithItsOwnAnswer) {
    for (int count : {3, 101}) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(dir.file("f" + std::to_string(count) + "_" + std::to_string(i)));
            // Indexes 3, 10, 17 and so on are never created. The round of 3 files therefore has
            // none missing, and the round of 101 has 14, the last at 94, spread among the others
            // so that a shifted answer shows.
            if (i % 7 != 3) write_file(names.back(), "x");
        }
        const std::vector<int> errors = remove_files(names);
        ASSERT_EQ(errors.size(), names.size());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(errors[i], i % 7 == 3 ? ENOENT : 0) << names[i];
            EXPECT_FALSE(exists(names[i])) << names[i];
        }
    }
    EXPECT_TRUE(remove_files({}).empty());
}

// A deletion runs while the caller goes on; a second one starts after the
// first has ended, and each wait gives the answers of the last one.
TEST_F(FilesTest, BackgroundRemovalAnswersForTheDeletionStartedLast) {
    background_removal removal;
    EXPECT_TRUE(removal.wait().empty());
    std::vector<std::string> first, second;
    for (int i = 0; i < 40; ++i) {
        first.push_back(dir.file("a" + std::to_string(i)));
        write_file(first.back(), "x");
    }
    second = {dir.file("b0"), dir.file("missing")};
    write_file(second[0], "x");
    removal.start(first);
    removal.start(second);
    // No wait comes before this check: the second start may return only when the first deletion is
    // done.
    for (const std::string& name : first) EXPECT_FALSE(exists(name)) << name;
    EXPECT_EQ(removal.wait(), (std::vector<int>{0, ENOENT}));
    EXPECT_FALSE(exists(second[0]));
    // The answers are handed out once; a further wait has none left to give.
    EXPECT_TRUE(removal.wait().empty());
}

TEST_F(FilesTest, SizeTimeAndTruncation) {
    std::string name = dir.file("data");
    write_file(name, "12345");
    long long size = -1;
    ASSERT_EQ(file_size(name, size), 0);
    EXPECT_EQ(size, 5);
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime(name.c_str(), &times), 0);
    time_t mtime = 0;
    ASSERT_EQ(file_mtime(name, mtime), 0);
    EXPECT_EQ(mtime, 1000000000);

    ASSERT_EQ(create_or_truncate(name), 0);
    ASSERT_EQ(file_size(name, size), 0);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(create_or_truncate(dir.file("new")), 0);
    EXPECT_TRUE(is_regular_file(dir.file("new")));

    EXPECT_EQ(file_size(dir.file("missing"), size), ENOENT);
    EXPECT_EQ(file_mtime(dir.file("missing"), mtime), ENOENT);
    EXPECT_EQ(size, 0);  // untouched on failure
    EXPECT_EQ(create_or_truncate(dir.file("missing/x")), ENOENT);
}

TEST_F(FilesTest, RenameNeverReplacesTarget) {
    struct Way {
        const char* name;
        // Both ways share one signature and must keep the same contract, so the same steps run on
        // each.
        int (*rename)(const std::string&, const std::string&);
    } ways[] = {{"renameat2", rename_noreplace}, {"link", rename_by_link}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::string from = dir.file("from"), to = dir.file("to");
        write_file(from, "source");
        write_file(to, "target");
        EXPECT_EQ(way.rename(from, to), EEXIST);
        EXPECT_EQ(read_file(from), "source");
        EXPECT_EQ(read_file(to), "target");

        ASSERT_EQ(remove_file(to), 0);
        EXPECT_EQ(way.rename(dir.path() + "\\from", dir.path() + "\\to"), 0);
        EXPECT_FALSE(exists(from));
        EXPECT_EQ(read_file(to), "source");
        EXPECT_EQ(way.rename(from, dir.file("other")), ENOENT);
        // Both names are gone again here, so the second way starts from the same state as the
        // first.
        ASSERT_EQ(remove_file(to), 0);
    }
}

TEST_F(FilesTest, RenameAcrossFileSystemsReportsExdev) {
    struct stat here, there;
    // EXDEV can arise only between different devices, so st_dev is compared, after both stat calls
    // have filled their structures.
    if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    std::string from = dir.file("from");
    // This directory is shared with other processes, and the process id keeps parallel runs apart.
    std::string to = "/dev/shm/vask_port_" + std::to_string(getpid());
    write_file(from, "data");
    EXPECT_EQ(rename_noreplace(from, to), EXDEV);
    EXPECT_EQ(rename_by_link(from, to), EXDEV);
    EXPECT_EQ(read_file(from), "data");
    EXPECT_FALSE(exists(to));
}

TEST_F(FilesTest, AbsolutePath) {
    // The current directory belongs to the whole process. The checks between the two changes use
    // EXPECT, which goes on after a failure, so the change back at the end is still reached.
    std::string saved = current_dir();
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(change_dir(dir.path() + "\\"), 0);
    // Expected paths are built on what current_dir reports, as dir.path() could spell the same
    // directory differently.
    std::string cwd = current_dir();
    std::string parent = cwd.substr(0, cwd.rfind('/'));
    // For a directory directly below the root, such as /tmp, the cut at the last slash leaves an
    // empty string.
    if (parent.empty()) parent = "/";
    // The names need not exist: x is absent, yet ./x/../y resolves. Going up from the root stays
    // at the root.
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"/a/b/../c/./d", "/a/c/d"},
        {"\\a\\b\\..\\c", "/a/c"},
        {"/", "/"},
        {"/..", "/"},
        {"/../../x", "/x"},
        {"//a//b/", "/a/b"},
        {"x", cwd + "/x"},
        {"out\\rip00001.rip", cwd + "/out/rip00001.rip"},
        {"./x/../y", cwd + "/y"},
        {"..", parent},
        {".", cwd},
        {"", cwd},
    };
    for (const Case& c : cases) EXPECT_EQ(absolute_path(c.name), c.expected) << c.name;
    EXPECT_EQ(change_dir(dir.file("missing")), ENOENT);
    EXPECT_EQ(current_dir(), cwd);
    ASSERT_EQ(change_dir(saved), 0);
}

TEST_F(FilesTest, CopyKeepsDataModeAndExtendedAttributes) {
    std::string from = dir.file("from");
    write_file(from, "");
    // Tries whether the file system takes user attributes at all. The attribute stays on the file
    // through the rewrite below, so it is expected in the copy's list too.
    if (set_xattr(from, "user.probe", "x") == ENOTSUP)
        GTEST_SKIP() << "no user extended attributes on " << dir.path();
    std::string data(200000, '\0');
    // The pattern repeats every 251 bytes, a prime, so a block of a power-of-two size that is lost
    // or misplaced changes the data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 % 251);
    write_file(from, data);
    ASSERT_EQ(chmod(from.c_str(), 0640), 0);
    // The length is given because the value holds a NUL, at which a plain C string would end after
    // 3 bytes.
    const std::string subject("\xFD\xFF\x05\0hello", 9);
    const std::string history(3000, 'h');
    ASSERT_EQ(set_xattr(from, "user..SUBJECT", subject), 0);
    ASSERT_EQ(set_xattr(from, "user..HISTORY", history), 0);

    std::string to = dir.file("to");
    ASSERT_EQ(copy_file(dir.path() + "\\from", dir.path() + "\\to"), 0);
    EXPECT_EQ(read_file(to), data);
    EXPECT_EQ(mode_of(to), 0640u);
    std::vector<std::string> names;
    ASSERT_EQ(list_xattrs(to, names), 0);
    // The order in which attributes are listed is not fixed, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"user..HISTORY", "user..SUBJECT", "user.probe"}));
    std::string value;
    ASSERT_EQ(get_xattr(to, "user..SUBJECT", value), 0);
    EXPECT_EQ(value, subject);
    ASSERT_EQ(get_xattr(to, "user..HISTORY", value), 0);
    EXPECT_EQ(value, history);
    EXPECT_EQ(get_xattr(to, "user.none", value), ENODATA);
}

TEST_F(FilesTest, CopyGivesOwnerReadWrite) {
    std::string from = dir.file("from"), to = dir.file("to");
    write_file(from, "ro");
    ASSERT_EQ(chmod(from.c_str(), 0444), 0);
    ASSERT_EQ(copy_file(from, to), 0);
    // The source's 0444 with owner read and write (0600) added gives 0644.
    EXPECT_EQ(mode_of(to), 0644u);
    EXPECT_EQ(read_file(to), "ro");
}

TEST_F(FilesTest, CopyRefusesExistingTargetAndLeavesNoPartialCopy) {
    std::string from = dir.file("from"), to = dir.file("to");
    write_file(from, "source");
    write_file(to, "target");
    EXPECT_EQ(copy_file(from, to), EEXIST);
    EXPECT_EQ(read_file(from), "source");
    EXPECT_EQ(read_file(to), "target");

    EXPECT_EQ(copy_file(dir.file("missing"), dir.file("new")), ENOENT);
    EXPECT_FALSE(exists(dir.file("new")));
    ASSERT_EQ(make_dir(dir.file("sub")), 0);
    // The target name is the one used for the missing source: had that failure left a file, this
    // call would meet an existing target.
    EXPECT_EQ(copy_file(dir.file("sub"), dir.file("new")), EISDIR);
    EXPECT_FALSE(exists(dir.file("new")));
}

TEST_F(FilesTest, CopyRemovesTargetWhenReadingFails) {
    // Reading the start of the process's own memory file fails with EIO
    // after the open succeeded, so the copy fails midway.
    if (!is_regular_file("/proc/self/mem")) GTEST_SKIP() << "no /proc";
    std::string to = dir.file("to");
    // Any error will do; what matters is that the target, perhaps already created, is gone
    // afterwards.
    EXPECT_NE(copy_file("/proc/self/mem", to), 0);
    EXPECT_FALSE(exists(to));
}

}  // namespace
}  // namespace port
