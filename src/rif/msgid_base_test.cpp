// The message-ID base: the page hash, creation of a missing base, damaged
// ones kept aside and built anew, check/add round trips and pages that
// overflow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "port/files.h"
#include "port/process_id.h"
#include "rif/msgid_base.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"
#include "text/little_endian.h"

namespace {

using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

// One identifier, the number of pages to fold its hash into, and the page expected.
struct hash_case {
    const char* id;
    int pages;
    int page;
};

TEST(MsgidHashTest, PageDependsOnBytesAndPageCount) {
    // The expected pages are fixed numbers because the hash is part of the file format: with
    // another hash, identifiers already stored would be looked for on the wrong pages. A base of
    // one page leaves page 0 as the only result.
    const hash_case cases[] = {
        {"abc", 207, 162},
        {"a", 207, 164},
        {"", 207, 0},
        {"abc", 1, 0},
        // Long enough for the rotation to carry high bits round.
        {"2:5020/1 5f3a9c21", 207, 10},
        {"2:5020/1 5f3a9c21", 1000, 254},
        {"<long identifier with many characters>", 207, 87},
    };
    for (const hash_case& c : cases)
        EXPECT_EQ(msgid_hash(c.id, c.pages), c.page) << c.id << " / " << c.pages;
    EXPECT_THROW(msgid_hash("a", 0), Ex_Arg);
}

class MsgidBaseTest : public HomeTest {
protected:
    string base_name() const { return file("msgid.dat").c_str(); }
    // Must give the same name as msgid_base::temporary_name. Both use the id of this process, so
    // the tests can plant a leftover file or look for one.
    std::string temp_name() const {
        char name[32];
        std::snprintf(name, sizeof name, "build%03ld.$$$", port::process_id() % 999);
        return file(name);
    }
    // Adds id and returns what it wrote to the standard output.
    std::string add(msgid_base& base, const string& id, bool& was_there) {
        testing::internal::CaptureStdout();
        was_there = base.add_msgid(id);
        return testing::internal::GetCapturedStdout();
    }
    bool add(msgid_base& base, const string& id) {
        bool was_there = false;
        add(base, id, was_there);
        return was_there;
    }
    // Reads the file on disk, not the page buffered in a base, so a change still waiting in the
    // buffer does not show. Page 0 starts right after the 512-byte header.
    std::string page_bytes(int page, int page_size) {
        return read_file(file("msgid.dat")).substr(512 + page * page_size, page_size);
    }
};

TEST_F(MsgidBaseTest, MissingBaseIsCreatedWithDefaultSizes) {
    capture();
    {
        msgid_base base(base_name(), -1, -1);
        EXPECT_TRUE(base.is_open());
    }
    // The text is compared after the block so that an error line from the destructor would show up
    // too. There is no warning line, because set_aside returns early when no file exists.
    EXPECT_EQ(captured(), "Error: msgid_base::open: Can't open (" + file("msgid.dat") + ")\n");
    const std::string data = read_file(file("msgid.dat"));
    // 512 bytes of header and 207 pages of 512 bytes: 512 + 105984 = 106496.
    ASSERT_EQ(data.size(), 106496u);
    EXPECT_EQ(data.substr(0, 10), std::string("<_MSGID_>\0", 10));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    EXPECT_EQ(le::get32(bytes + 16), 512);
    EXPECT_EQ(le::get32(bytes + 20), 207);
    EXPECT_EQ(data.substr(24, 488), std::string(488, '\0'));
    // An empty page is one that starts with its end mark, and clear_pages writes those two zero
    // bytes to each page.
    for (int p = 0; p < 207; ++p)
        EXPECT_EQ(data.substr(512 + p * 512, 2), std::string(2, '\0')) << "page " << p;
    EXPECT_FALSE(port::exists(temp_name()));
}

TEST_F(MsgidBaseTest, SmallPageSizesAreRaised) {
    capture();
    // 50 lies in 1..127 and becomes 130 before anything is compared or built, so the file has 512
    // + 390 = 902 bytes.
    msgid_base base(base_name(), 50, 3);
    captured();
    EXPECT_EQ(base.file_header().page_size(), 130);
    EXPECT_EQ(base.file_header().pages(), 3);
    EXPECT_EQ(read_file(file("msgid.dat")).size(), 512u + 3 * 130);
}

TEST_F(MsgidBaseTest, PagesTooSmallForAnIdentifierAreRefused) {
    capture();
    // None of these sizes lies in the raised range 1..127, so they reach rebuild unchanged. The
    // least it accepts is 130: 128 characters, their zero byte and one more zero for the end mark.
    for (int page_size : {0, 128, 129}) {
        try {
            msgid_base base(base_name(), page_size, 3);
            ADD_FAILURE() << "page size " << page_size << " accepted";
        } catch (const Ex_Arg& e) {
            EXPECT_EQ(e.what, "Invalid page size or page count");
        }
    }
    captured();
    // rebuild checks the sizes before it creates the temporary file, so a refusal leaves nothing
    // on disk.
    EXPECT_FALSE(port::exists(file("msgid.dat")));
}

// What a damaged base leaves: the error line, the warning, the base kept as
// msgid.dat.Bad and a new default base.
TEST_F(MsgidBaseTest, DamagedBasesAreKeptAsBadAndBuiltAnew) {
    // The page count in the header and the number of pages that follow are separate arguments, so
    // that a case can make them disagree. The pages held are 512 bytes each, whatever page size
    // the header states.
    auto base_with = [](const std::string& signature, int page_size, int pages, size_t pages_held) {
        unsigned char header[512] = {};
        std::memcpy(header, signature.data(), signature.size());
        le::put32(header + 16, page_size);
        le::put32(header + 20, pages);
        return std::string(reinterpret_cast<char*>(header), 512) +
               std::string(pages_held * 512, '\0');
    };
    const std::string sig("<_MSGID_>\0", 10);
    const std::string wrong_sizes = "msgid_base::open: Wrong page size or page count";
    // Each case fails at one step of open: reading the header, the signature, then the sizes. A
    // count of 208 calls for 107008 bytes where the file has 106496. The huge page size times 207
    // does not fit in 32 bits, so check_header must multiply in long long.
    const struct {
        const char* what;
        std::string data;
        std::string error;
    } cases[] = {
        {"wrong signature", base_with("<_MSGID_!", 512, 207, 207),
         "msgid_base::open: Wrong file signature"},
        {"short header", base_with(sig, 512, 207, 0).substr(0, 511), "header::read: read error"},
        {"empty", "", "header::read: read error"},
        {"no pages", base_with(sig, 512, 0, 207), wrong_sizes},
        {"negative pages", base_with(sig, 512, -5, 207), wrong_sizes},
        {"page size too small", base_with(sig, 100, 207, 207), wrong_sizes},
        {"page size 0", base_with(sig, 0, 207, 207), wrong_sizes},
        {"more pages than held", base_with(sig, 512, 208, 207), wrong_sizes},
        {"fewer pages than held", base_with(sig, 512, 206, 207), wrong_sizes},
        {"huge page size", base_with(sig, 2000000000, 207, 207), wrong_sizes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the good base that the previous case built. From the second case on an older
        // msgid.dat.Bad is there as well, so the loop also covers its replacement.
        write_file(file("msgid.dat"), c.data);
        capture();
        {
            // With -1 for both sizes no mismatch with the caller can occur, so the rebuild comes
            // from the damage alone.
            msgid_base base(base_name(), -1, -1);
            EXPECT_TRUE(base.is_open());
            EXPECT_EQ(base.file_header().pages(), 207);
        }
        EXPECT_EQ(captured(), "Error: " + c.error + " (" + file("msgid.dat") +
                                  ")\n"
                                  "Warning: The unusable message-ID base " +
                                  file("msgid.dat") + " is kept as " + file("msgid.dat.Bad") +
                                  ", a new one is built\n");
        // The kept copy must hold the damaged bytes unchanged, since the base is renamed and not
        // rewritten.
        EXPECT_EQ(read_file(file("msgid.dat.Bad")), c.data);
        EXPECT_EQ(read_file(file("msgid.dat")).size(), 106496u);
        EXPECT_FALSE(port::exists(temp_name()));
    }
}

TEST_F(MsgidBaseTest, ADirectoryInPlaceOfTheBaseIsKeptAsBad) {
    ASSERT_EQ(port::make_dir(file("msgid.dat")), 0);
    // The rename does not replace an existing name, so set_aside has to remove this older file
    // first.
    write_file(file("msgid.dat.Bad"), "an older one");
    capture();
    msgid_base base(base_name(), -1, -1);
    EXPECT_NE(captured().find("Error: msgid_base::open: Can't open (" + file("msgid.dat") + ")\n"),
              std::string::npos);
    EXPECT_TRUE(base.is_open());
    // The directory itself was moved to the .Bad name, which frees msgid.dat for a regular file.
    EXPECT_TRUE(port::is_directory(file("msgid.dat.Bad")));
}

// The base asked for is built; the one of other sizes is kept.
TEST_F(MsgidBaseTest, SizeMismatchBuildsTheBaseAskedFor) {
    capture();
    { msgid_base created(base_name(), -1, -1); }
    // The stored page size is 512, so opening succeeds but the comparison throws, and the same
    // handler that deals with damaged bases sets this one aside. The page count left at -1 is
    // taken from the default, not from the old file; both are 207 here.
    msgid_base base(base_name(), 1024, -1);
    EXPECT_NE(captured().find("msgid_base::msgid_base: PageFile will be rebuilt"),
              std::string::npos);
    EXPECT_EQ(base.file_header().page_size(), 1024);
    EXPECT_EQ(base.file_header().pages(), 207);
    EXPECT_EQ(read_file(file("msgid.dat.Bad")).size(), 106496u);
}

TEST_F(MsgidBaseTest, NoTemporaryFileIsLeftBehind) {
    // Creating the temporary file exclusively fails with EEXIST on this leftover; it is then
    // removed and the creation tried once more.
    write_file(temp_name(), "left by an earlier run");
    capture();
    msgid_base base(base_name(), 130, 1);
    // rebuild throws Ex_Arg on an open base, so it must be closed to get as far as the rename.
    base.close();
    EXPECT_FALSE(port::exists(temp_name()));

    // rebuild takes its sizes by reference, so they have to be variables.
    int page_size = 130, pages = 1;
    try {
        base.rebuild(page_size, pages);
        FAIL() << "an existing base was replaced";
    } catch (const Ex_Errno& e) {
        // The new file is built completely before the rename finds msgid.dat in place and fails.
        // The handler in rebuild then removes the temporary file, as the last check confirms.
        EXPECT_EQ(e.what, "Can't rename " + string(temp_name().c_str()) + " to " + base_name());
    }
    captured();
    EXPECT_FALSE(port::exists(temp_name()));
}

TEST_F(MsgidBaseTest, AddedIdentifiersAreFoundAgainAfterReopening) {
    capture();
    {
        msgid_base base(base_name(), -1, -1);
        // Starts as true so that the false expected below can only come from the call.
        bool was_there = true;
        EXPECT_EQ(add(base, "abc", was_there), "add to 162\n");
        EXPECT_FALSE(was_there);
        EXPECT_EQ(add(base, "abc", was_there), "");
        EXPECT_TRUE(was_there);
        EXPECT_TRUE(base.check_msgid("abc"));
        // "abd" differs in its last character, and "ab" is only the beginning of a stored
        // identifier; neither may count as found.
        EXPECT_FALSE(base.check_msgid("abd"));
        EXPECT_FALSE(base.check_msgid("ab"));
        EXPECT_FALSE(add(base, "a"));
    }
    // The block has ended, so the base is closed and its pages are in the file. "abc" is followed
    // by its own zero byte and then by the empty identifier that ends the page.
    EXPECT_EQ(page_bytes(162, 512).substr(0, 5), std::string("abc\0\0", 5));
    EXPECT_EQ(page_bytes(164, 512).substr(0, 3), std::string("a\0\0", 3));
    msgid_base again(base_name(), -1, -1);
    EXPECT_TRUE(again.check_msgid("abc"));
    EXPECT_TRUE(again.check_msgid("a"));
    captured();
}

TEST_F(MsgidBaseTest, FullPageDropsTheOldestIdentifiers) {
    capture();
    {
        // With a single page every identifier lands on page 0, so the four must share its 130
        // bytes.
        msgid_base base(base_name(), 130, 1);
        const std::string ids[] = {std::string(40, '1'), std::string(40, '2'), std::string(40, '3'),
                                   std::string(40, '4')};
        for (const std::string& id : ids) EXPECT_FALSE(add(base, id.c_str()));
        // Each identifier takes 41 bytes with its zero. Three and the end mark need 124 bytes and
        // fit; four would need 165, so the first one added falls off.
        EXPECT_FALSE(base.check_msgid(ids[0].c_str()));
        for (int i = 1; i < 4; ++i) EXPECT_TRUE(base.check_msgid(ids[i].c_str())) << i;
    }
    captured();
    const std::string page = page_bytes(0, 130);
    EXPECT_EQ(page.substr(0, 41 * 3 + 1), std::string(40, '4') + '\0' + std::string(40, '3') +
                                              '\0' + std::string(40, '2') + '\0' + '\0');
    // The end mark's last zero is at byte 123. The six bytes after it would not be read as
    // identifiers, but they are expected to be zero as well.
    EXPECT_EQ(page.substr(123), std::string(7, '\0'));
}

TEST_F(MsgidBaseTest, LongIdentifiersAreStoredCut) {
    capture();
    msgid_base base(base_name(), -1, -1);
    const std::string id(200, 'm');
    EXPECT_FALSE(add(base, id.c_str()));
    // The lookup compares all 200 characters with the 128 stored, so an identifier over the limit
    // is not recognised again.
    EXPECT_FALSE(base.check_msgid(id.c_str()));
    captured();
    const std::string cut = id.substr(0, 128);
    // The page comes from the hash of the full identifier, not of the cut one. The 128 characters
    // and two zero bytes fill 130 bytes, which is why no page may be smaller.
    EXPECT_EQ(page_bytes(msgid_hash(id.c_str(), 207), 512).substr(0, 130), cut + '\0' + '\0');
}

TEST_F(MsgidBaseTest, PageWithoutEndMarkIsReported) {
    capture();
    { msgid_base created(base_name(), 130, 1); }
    std::string data = read_file(file("msgid.dat"));
    // Fills the only page with nonzero bytes and keeps the file length, so open still accepts the
    // base and the damage shows only when the page is searched.
    data.replace(512, 130, std::string(130, 'z'));
    write_file(file("msgid.dat"), data);
    msgid_base base(base_name(), -1, -1);
    for (bool adding : {false, true}) {
        try {
            adding ? base.add_msgid("abc") : base.check_msgid("abc");
            ADD_FAILURE() << "a page without end mark was used";
        } catch (const Ex_Errno& e) {
            EXPECT_EQ(e.where, "msgid_base::check_in_buf");
            EXPECT_EQ(e.what, "buffer doesn't end with two zeroes");
            // 512 is the byte offset of page 0, not a page size; the pages here have 130 bytes.
            EXPECT_EQ(e.extra, "512");
        }
    }
    base.close();
    captured();
    // The failed add must not mark the page as changed, or closing would write it back.
    EXPECT_EQ(read_file(file("msgid.dat")), data);
}

TEST_F(MsgidBaseTest, PageNumbersOutsideTheBaseAreRefused) {
    capture();
    msgid_base base(base_name(), 130, 3);
    captured();
    EXPECT_EQ(base.read_page(2), 512 + 2 * 130);
    // The nearest numbers on either side of the valid range 0..2.
    for (int p : {-1, 3}) {
        try {
            base.load_page(p);
            ADD_FAILURE() << p;
        } catch (const Ex_Errno& e) {
            EXPECT_EQ(e.what, "invalid page number");
        }
    }
    base.close();
    // Once closed, the base refuses lookups with Ex_Fail and does not report the identifier as
    // missing.
    EXPECT_THROW(base.check_msgid("abc"), Ex_Fail);
}

}  // namespace
