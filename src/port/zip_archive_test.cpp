// Round trips of the in-process zip writer and reader: members of every size
// the compressor meets (empty, tiny, incompressible, spanning several output
// blocks) come back byte for byte, in order, as plain files.
#include "port/zip_archive.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <random>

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

TEST(ZipArchive, MembersComeBackWholeAndInOrder) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "PATH 2:5020/" + std::to_string(i) + "\r\n";
    const std::vector<zip_member> members = {
        {"rip00001.rip", ""},
        {"rip00002.rip", "x"},
        {"rip00003.rip", noise(300000)},
        {"rip00004.rip", text},
        {"rip00005.rip", "FROM 2:5020/1\nTO 2:5020/2\n"},
    };
    const std::string name = dir.file("b.riz");
    std::string error;
    ASSERT_EQ(write_zip(name, members, error), 0) << error;
    EXPECT_EQ(write_zip(name, members, error), EEXIST);

    zip_reader reader;
    ASSERT_EQ(reader.open(name, error), 0) << error;
    ASSERT_EQ(reader.count(), static_cast<int>(members.size()));
    for (int i = 0; i < reader.count(); ++i) {
        std::string stored;
        bool plain = false;
        reader.entry(i, stored, plain);
        EXPECT_EQ(stored, members[i].name);
        EXPECT_TRUE(plain);
        const std::string to = dir.file("out" + std::to_string(i));
        ASSERT_EQ(reader.extract(i, to, error), 0) << error;
        EXPECT_EQ(read_file(to), members[i].data) << stored;
        EXPECT_EQ(reader.extract(i, to, error), EEXIST);
    }
    EXPECT_LT(read_file(name).size(), 300000 + text.size() / 2) << "the text was deflated";
}

// A bundle of many members is deflated by two threads; each member still
// comes back as itself, in its place.
TEST(ZipArchive, ManyMembersComeBackInTheirPlaces) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<zip_member> members;
    for (int i = 0; i < 301; ++i)
        members.push_back({"rip" + std::to_string(10000 + i) + ".rip",
                           "type AD\nad 2:5020/" + std::to_string(i) + "\n" + noise(i % 7 * 100)});
    const std::string name = dir.file("many.riz");
    std::string error;
    ASSERT_EQ(write_zip(name, members, error), 0) << error;
    zip_reader reader;
    ASSERT_EQ(reader.open(name, error), 0) << error;
    ASSERT_EQ(reader.count(), 301);
    for (int i = 0; i < reader.count(); i += 25) {
        std::string stored;
        bool plain = false;
        reader.entry(i, stored, plain);
        EXPECT_EQ(stored, members[i].name);
        const std::string to = dir.file(stored);
        ASSERT_EQ(reader.extract(i, to, error), 0) << error;
        EXPECT_EQ(read_file(to), members[i].data) << stored;
    }
}

}  // namespace
}  // namespace port
