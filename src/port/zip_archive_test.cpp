// Round trips of the in-process zip writer and reader: members come back
// byte for byte, in order, as plain files, and unzip finds them sound.
#include "port/zip_archive.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "port/files.h"
#include "testing/scratch_dir.h"

namespace port {
namespace {

using testing::read_file;
using testing::ScratchDir;

std::string noise(size_t n) {
    std::mt19937 random(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

zip_member member(std::string name, std::string head, std::string tail) {
    return {std::move(name), std::move(head), deflate_text(std::move(tail))};
}

// Every member is extracted again and compared with its data.
void expect_members(const std::string& name, const std::vector<zip_member>& members,
                    const ScratchDir& dir) {
    std::string error;
    zip_reader reader;
    ASSERT_EQ(reader.open(name, error), 0) << error;
    ASSERT_EQ(reader.count(), static_cast<int>(members.size()));
    for (int i = 0; i < reader.count(); ++i) {
        std::string stored;
        bool plain = false;
        reader.entry(i, stored, plain);
        EXPECT_EQ(stored, members[i].name);
        EXPECT_TRUE(plain);
        const std::string to = dir.file(name.substr(name.rfind('/') + 1) + std::to_string(i));
        ASSERT_EQ(reader.extract(i, to, error), 0) << error;
        EXPECT_EQ(read_file(to), members[i].data()) << stored;
        EXPECT_EQ(reader.extract(i, to, error), EEXIST);
    }
    if (exists("/usr/bin/unzip")) {
        EXPECT_EQ(std::system(("/usr/bin/unzip -tqq " + name + " >/dev/null").c_str()), 0)
            << "unzip finds a fault in " << name;
    }
}

// Heads and tails of every size the writer meets: empty, tiny,
// incompressible, longer than one stored block (65,535 bytes).
TEST(ZipArchive, MembersComeBackWholeAndInOrder) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "PATH 2:5020/" + std::to_string(i) + "\r\n";
    const std::vector<zip_member> members = {
        member("rip00001.rip", "", ""),
        member("rip00002.rip", "", "x"),
        member("rip00003.rip", "y", ""),
        member("rip00004.rip", "", noise(300000)),
        member("rip00005.rip", noise(140000), text),
        member("rip00006.rip", "FROM 2:5020/1\nTO 2:5020/2\n", "HOPS 2\n"),
    };
    const std::string name = dir.file("b.riz");
    std::string error;
    ASSERT_EQ(write_zip(name, members, error), 0) << error;
    EXPECT_EQ(write_zip(name, members, error), EEXIST);
    expect_members(name, members, dir);
    EXPECT_LT(read_file(name).size(), 300000 + 140000 + text.size() / 2)
        << "the tails were deflated";
}

// One deflated tail serves members of several archives, each with a head
// of its own.
TEST(ZipArchive, ASharedTailServesEveryArchive) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::shared_ptr<const deflated_text> tail = deflate_text("ad 2:5020/9\nhops 1\n" + noise(700));
    ASSERT_TRUE(tail->deflated);
    std::string error;
    for (int link = 2; link < 5; ++link) {
        const std::string head = "from 2:5020/1\nto 2:5020/" + std::to_string(link) + "\n";
        const std::vector<zip_member> members = {{"rip00001.rip", head, tail},
                                                 {"rip00002.rip", head + head, tail}};
        const std::string name = dir.file("link" + std::to_string(link) + ".riz");
        ASSERT_EQ(write_zip(name, members, error), 0) << error;
        expect_members(name, members, dir);
    }
}

}  // namespace
}  // namespace port
