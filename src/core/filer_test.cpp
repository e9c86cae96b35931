/*
 * Runs the directory search and the name helpers against real files in a scratch directory. The
 * fixture creates small files and collects the names a search yields. Tests of errors, generated
 * names and path handling call the filer functions directly.
 */
#include "core/filer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"
#include "text/exceptions.h"

namespace {

namespace fs = std::filesystem;

class FilerTest : public ::testing::Test {
protected:
    void touch(const std::string& name) { port::testing::write_file(dir + "/" + name, "x"); }
    std::vector<std::string> found(const char* mask) {
        std::vector<std::string> names;
        for (filer f(dir.c_str(), mask); f.valid(); f.next()) names.push_back(f.name().c_str());
        // Sorted because the search promises no order. The comparison is by byte, so upper case
        // comes before lower and '-' before '0'.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Must stay declared before dir, whose initializer calls scratch.path(); members are
    // initialized in declaration order.
    port::testing::ScratchDir scratch;
    std::string dir = scratch.path();
};

TEST_F(FilerTest, MasksMatchPlainFilesWithoutRegardToCase) {
    touch("rip00001.rip");
    touch("RIP00002.RIP");
    touch(".hidden.rip");
    touch("rip-readonly.rip");
    fs::permissions(dir + "/rip-readonly.rip", fs::perms::owner_read | fs::perms::group_read);
    touch("rif00001.rif");
    touch("notes.txt");
    fs::create_directory(dir + "/ripdir.rip");
    EXPECT_EQ(found("rip*.rip"),
              (std::vector<std::string>{"RIP00002.RIP", "rip-readonly.rip", "rip00001.rip"}));
    EXPECT_EQ(found("rif*.ri?"), (std::vector<std::string>{"rif00001.rif"}));
    // The three names above plus .hidden.rip; the directory ripdir.rip is not counted.
    EXPECT_EQ(found("*.rip").size(), 4u);
    EXPECT_TRUE(found("*.riz").empty());
}

TEST_F(FilerTest, BackslashNamesArePassedOverWithAWarning) {
    touch("..\\..\\x.riz");
    touch("good.riz");
    testing::internal::CaptureStderr();
    EXPECT_EQ(found("*.riz"), (std::vector<std::string>{"good.riz"}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning"), std::string::npos);
}

TEST_F(FilerTest, MissingDirectoryThrowsFindFirstErrorNamingIt) {
    try {
        filer f((dir + "/missing").c_str(), "*");
        // Without this a constructor that did not throw would let the test pass.
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_STREQ(e.where.c_str(), "filer::do_restart");
        EXPECT_STREQ(e.what.c_str(), "FindFirst error");
        EXPECT_EQ(std::string(e.extra.c_str()), std::to_string(ENOENT) + ", " + dir + "/missing");
    }
}

TEST_F(FilerTest, TempFileNamesAreFreshAndDistinct) {
    string tmpl = (dir + "/rip?????.rip").c_str();
    string a = tempFileName(tmpl);
    // The first name is never created, so the difference comes from the seed, which grows by 20485
    // on each call, not from the existence check.
    string b = tempFileName(tmpl);
    EXPECT_NE(std::string(a.c_str()), std::string(b.c_str()));
    std::string name = a.c_str();
    // "/rip" and ".rip" take four characters each and the five '?' become five digits, giving 13.
    ASSERT_EQ(name.size(), dir.size() + 13);
    EXPECT_EQ(name.substr(dir.size(), 4), "/rip");
    EXPECT_EQ(name.find('?'), std::string::npos);
}

TEST_F(FilerTest, TemplateWithoutPlaceholdersIsTriedAndGivesUp) {
    string plain = (dir + "/x").c_str();
    EXPECT_STREQ(tempFileName(plain).c_str(), plain.c_str());
    // With no '?' to fill, all 100 attempts offer this same path, so once it exists the search
    // runs out.
    touch("x");
    try {
        tempFileName(plain);
        FAIL() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_STREQ(e.what.c_str(), "I've tried enough!");
    }
    // An empty template skips the attempts and throws at once.
    EXPECT_THROW(tempFileName(""), Ex_Fail);
}

TEST_F(FilerTest, ParentDirectoriesAndNameInDir) {
    // Either separator ends a directory name, so a, a/b and a/b/c are made, but not the part after
    // the last one.
    make_parent_dirs((dir + "/a/b\\c/file").c_str());
    EXPECT_TRUE(fs::is_directory(dir + "/a/b/c"));
    EXPECT_FALSE(fs::exists(dir + "/a/b/c/file"));
    EXPECT_STREQ(name_in_dir("D:\\in", "C:\\ftn\\out\\file.zip").c_str(), "D:\\in\\file.zip");
    EXPECT_STREQ(name_in_dir("in", "file").c_str(), "in\\file");
    EXPECT_STREQ(name_in_dir("in", "C:file").c_str(), "in\\file");
    EXPECT_STREQ(name_in_dir("in", "/x/file:name.txt").c_str(), "in\\file:name.txt");
}

}  // namespace
