// RIP bundles: one per link in the order opened, ZIPCMD as an argument
// vector, the one-by-one fallback, and what a flush leaves behind.
#include <gtest/gtest.h>

#include "links/outgoing_bundles.h"
#include "port/files.h"
#include "port/zip_archive.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::stderr_of;

// Drives zip_list through real files in a temporary home and judges it by the Binkley-style list
// files, the bundles read back, the text on stderr and what is left in the list. The fixture puts
// the outbound root in the test directory, so a delivered file shows up as a "^" line under
// "outbound". RIPs come in either as files through add, which are packed by ZIPCMD, or as text
// through add_text, which is packed in-process. Failures are provoked by a bad ZIPCMD, by a file
// occupying the bundle's name, or by a plain file standing where the outbound directory belongs.
class ZipListTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        home_testing::HomeTest::SetUp();
        port::make_dir(file("out"));
        cfg.BINKOUTBOUND = dir().c_str();
        cfg.BINKOUTBOUNDDEFAULT = "outbound";
    }
    // A RIP file in DIR/out; answers its name.
    string rip_file(const std::string& name) {
        write("out/" + name, "type PING\n");
        return file("out/" + name).c_str();
    }
    std::string flow(const char* list) { return read(std::string("outbound/") + list); }

    // In hex 2:5020/100 is 139c and 0064, and 2:5030/7 is 13a6 and 0007, so their direct lists are
    // "139c0064.dlo" and "13a60007.dlo".
    const addr a{string("2:5020/100")};
    const addr b{string("2:5030/7")};
};

TEST_F(ZipListTest, OneBundlePerLinkInTheOrderOpened) {
    zip_list bundles;
    // These names need no files behind them: add only records them, and nothing is packed before
    // send.
    bundles.add("r1", a);
    bundles.add("r2", b);
    bundles.add("r3", a);
    const std::vector<RipZip>& list = bundles.bundles();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].address, a);
    ASSERT_EQ(list[0].ripnames_v.size(), 2u);
    EXPECT_EQ(list[0].ripnames_v[1], string("r3"));
    EXPECT_EQ(list[1].ripnames_v.size(), 1u);
    EXPECT_NE(list[0].riz_name, list[1].riz_name);
    const std::string prefix = dir() + "/out/riz";
    EXPECT_EQ(std::string(list[0].riz_name).substr(0, prefix.size()), prefix);
    // The nine characters after the prefix are the five generated ones and ".riz".
    EXPECT_EQ(list[0].riz_name.length(), static_cast<int>(prefix.size() + 9));
}

TEST_F(ZipListTest, CommandWordsSplitAtBlanksAndTabs) {
    auto words = zip_command_words("zip   -mj1 ");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], string("zip"));
    EXPECT_EQ(words[1], string("-mj1"));
    // The leading tab and the doubled blanks must not produce empty words, as each word becomes an
    // argument of the command.
    EXPECT_EQ(zip_command_words("\t7z\ta  -tzip ").size(), 3u);
    EXPECT_TRUE(zip_command_words("  ").empty());
}

TEST_F(ZipListTest, RealZipPacksEachLinksFilesIntoOneAttachedBundle) {
    if (!port::exists("/usr/bin/zip")) GTEST_SKIP() << "zip is not installed";
    zip_list bundles;
    bundles.add(rip_file("rip00001.rip"), a);
    bundles.add(rip_file("rip00002.rip"), b);
    bundles.add(rip_file("rip00003.rip"), a);
    // The names are copied before send, which removes each bundle from the list as it handles it.
    string riz_a = bundles.bundles()[0].riz_name, riz_b = bundles.bundles()[1].riz_name;
    bundles.send();
    EXPECT_TRUE(bundles.bundles().empty());
    EXPECT_EQ(flow("139c0064.dlo"), "^" + std::string(riz_a) + "\n");
    EXPECT_EQ(flow("13a60007.dlo"), "^" + std::string(riz_b) + "\n");
    EXPECT_EQ(port::testing::read_file(riz_a.c_str()).substr(0, 2), "PK");
    EXPECT_FALSE(port::exists(file("out/rip00001.rip")));  // moved into the bundle
    EXPECT_FALSE(port::exists(file("out/rip00003.rip")));
}

TEST_F(ZipListTest, RipsHeldInMemoryArePackedInProcessAndReadBack) {
    zip_list bundles;
    bundles.add_text("type PING\n", a);
    bundles.add_text("type HI\n", a);
    // Both texts are far below held_limit, so the bundle is still in the list and its name can be
    // read here.
    string riz = bundles.bundles()[0].riz_name;
    bundles.send();
    EXPECT_EQ(flow("139c0064.dlo"), "^" + std::string(riz) + "\n");
    port::zip_reader archive;
    std::string error;
    ASSERT_EQ(archive.open(riz.c_str(), error), 0) << error;
    ASSERT_EQ(archive.count(), 2);
    std::string first, second;
    bool plain = false;
    archive.entry(0, first, plain);
    EXPECT_TRUE(plain);
    archive.entry(1, second, plain);
    // The entries have the same link but different member names, because the member counter moves
    // on with each text added.
    EXPECT_NE(first, second);
    ASSERT_EQ(archive.extract(1, file("second"), error), 0) << error;
    EXPECT_EQ(read("second"), "type HI\n");
    EXPECT_EQ(archive.extract(1, file("second"), error), EEXIST);  // never replaced
}

// A RIP passed on to three links: each bundle's member has its own head over
// the one tail deflated once; another tail is deflated afresh. Each member
// reads back whole.
TEST_F(ZipListTest, ThreeLinksShareOneDeflatedTailUnderTheirOwnHeads) {
    const addr c{string("2:5040/9")};
    const std::string tail = "hops 2\npath 2:5020/1\nseenby 2:5020/1\n";
    zip_list bundles;
    bundles.add_text("to 2:5020/100\n", tail, a);
    bundles.add_text("to 2:5030/7\n", tail, b);
    bundles.add_text("to 2:5040/9\n", tail, c);
    // This text goes into the bundle already open for c as its second member, and its different
    // tail replaces the one remembered for reuse.
    bundles.add_text("to 2:5040/9\n", "hops 3\n", c);
    const std::vector<RipZip>& list = bundles.bundles();
    ASSERT_EQ(list.size(), 3u);
    // Comparing pointers rather than text proves that the tail was shared, not deflated again to
    // an equal result.
    const port::deflated_text* shared = list[0].members[0].tail.get();
    EXPECT_EQ(list[1].members[0].tail.get(), shared);
    EXPECT_EQ(list[2].members[0].tail.get(), shared);
    EXPECT_NE(list[2].members[1].tail.get(), shared);
    std::vector<string> rizes;
    // list refers to the bundles inside zip_list, which send empties, so the names needed for
    // reading back are saved first.
    for (const RipZip& bundle : list) rizes.push_back(bundle.riz_name);
    bundles.send();
    const char* const heads[] = {"to 2:5020/100\n", "to 2:5030/7\n", "to 2:5040/9\n"};
    for (int i = 0; i < 3; ++i) {
        port::zip_reader archive;
        std::string error;
        ASSERT_EQ(archive.open(rizes[i].c_str(), error), 0) << error;
        const std::string out = file("member" + std::to_string(i));
        ASSERT_EQ(archive.extract(0, out, error), 0) << error;
        EXPECT_EQ(read("member" + std::to_string(i)), heads[i] + tail);
    }
}

// Held RIPs leave as soon as a link's bundle holds enough of them.
TEST_F(ZipListTest, ABundleHoldingTheLimitLeavesAtOnce) {
    zip_list bundles;
    // Four texts of 64 KiB make exactly the 256 KiB of held_limit, which is enough, since a bundle
    // stays only while it holds less than the limit.
    const std::string rip(64 * 1024, 'x');
    bundles.add_text(rip, b);
    for (int i = 0; i < 3; ++i) bundles.add_text(rip, a);
    // The bundle for b was opened first, so the one for a is at index 1.
    string first = bundles.bundles()[1].riz_name;
    bundles.add_text(rip, a);  // the fourth reaches the limit
    EXPECT_EQ(flow("139c0064.dlo"), "^" + std::string(first) + "\n");
    ASSERT_EQ(bundles.bundles().size(), 1u);
    // Only the full bundle leaves; the one for b, holding a single text, keeps waiting for send.
    EXPECT_EQ(bundles.bundles()[0].address, b);
    port::zip_reader archive;
    std::string error;
    ASSERT_EQ(archive.open(first.c_str(), error), 0) << error;
    EXPECT_EQ(archive.count(), 4);
    bundles.add_text(rip, a);
    EXPECT_EQ(bundles.bundles().size(), 2u);  // a new bundle for the next ones
}

// A bundle that cannot be written leaves its RIPs as files, each delivered.
TEST_F(ZipListTest, FailedInProcessPackingSendsTheRipsOneByOne) {
    zip_list bundles;
    bundles.add_text("type PING\n", a);
    bundles.add_text("type HI\n", a);
    string riz = bundles.bundles()[0].riz_name;
    // A file already under the bundle's name makes the in-process packing fail. write takes a name
    // relative to the test directory, so the directory and its slash are cut off.
    write(std::string(riz.c_str()).substr(dir().size() + 1), "taken");
    std::string err = stderr_of([&] { bundles.send(); });
    EXPECT_NE(err.find("Error: Unable to zip, sending unzipped rips"), std::string::npos) << err;
    std::string lines = flow("139c0064.dlo");
    EXPECT_EQ(lines.find(riz.c_str()), std::string::npos);
    int sent = 0;
    // Each match moves the search on by one character, so every written-out RIP is counted once.
    // The generated names are not known here, only their common start.
    for (size_t at = 0; (at = lines.find("/out/rip", at)) != std::string::npos; ++at) ++sent;
    EXPECT_EQ(sent, 2);
}

TEST_F(ZipListTest, FailingZipSendsTheRipsOneByOneAndNeverTheBundle) {
    struct failing_command {
        // The commands fail in different ways: "false" ends with a nonzero status, "true" succeeds
        // but leaves no bundle, and the unknown program cannot start. All must lead to the same
        // fallback and the same messages.
        const char* zipcmd;
    } commands[] = {{"false"}, {"true"}, {"no-such-zip-program -q"}, {""}};
    cfg.DEBUG = true;
    for (const failing_command& c : commands) {
        cfg.ZIPCMD = c.zipcmd;
        // Attachments are appended to the list, so lines from the previous command would otherwise
        // spoil the exact comparison.
        port::remove_file(file("outbound/139c0064.dlo"));
        zip_list bundles;
        string r1 = rip_file("rip00001.rip"), r2 = rip_file("rip00002.rip");
        bundles.add(r1, a);
        bundles.add(r2, a);
        string riz = bundles.bundles()[0].riz_name;
        std::string err = stderr_of([&] { bundles.send(); });
        EXPECT_EQ(flow("139c0064.dlo"), "^" + std::string(r1) + "\n^" + std::string(r2) + "\n")
            << c.zipcmd;
        EXPECT_EQ(err, "Error: RipZip::do_zip: can't zip (" + std::string(riz) +
                           ")\n"
                           "Error: Unable to zip, sending unzipped rips\n"
                           "Debug: Sending " +
                           std::string(r1) +
                           " to 2:5020/100.0@fidonet\n"
                           "Debug: Sending " +
                           std::string(r2) + " to 2:5020/100.0@fidonet\n")
            << c.zipcmd;
        EXPECT_TRUE(bundles.bundles().empty());
    }
}

TEST_F(ZipListTest, FailedFallbackIsSummedUpAndNotRepeated) {
    cfg.ZIPCMD = "false";
    // A plain file in place of the outbound directory makes the fallback deliveries fail as well,
    // after ZIPCMD has already failed.
    write("outbound", "not a directory");
    zip_list bundles;
    bundles.add(rip_file("rip00001.rip"), a);
    bundles.add(rip_file("rip00002.rip"), b);
    ::testing::internal::CaptureStderr();
    try {
        bundles.send();
        ADD_FAILURE() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(string(e.where), string("zip_list::send()"));
        EXPECT_EQ(string(e.what), string("error in zip"));
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    // The message names the list of b, the second link, which shows that send went on after the
    // delivery for a had failed and threw only at the end.
    EXPECT_NE(err.find("BinkAttach: Can't create ?LO, left unattached (" + dir() +
                       "/outbound/13a60007.dlo)"),
              std::string::npos);
    EXPECT_TRUE(bundles.bundles().empty());
    // Failed bundles have left the list too, so a second send finds nothing to do and does not
    // report them again.
    EXPECT_NO_THROW(bundles.send());
}

TEST_F(ZipListTest, FailedBundleDeliveryLeavesTheLaterBundlesPending) {
    if (!port::exists("/usr/bin/zip")) GTEST_SKIP() << "zip is not installed";
    write("outbound", "not a directory");
    zip_list bundles;
    bundles.add(rip_file("rip00001.rip"), a);
    bundles.add(rip_file("rip00002.rip"), b);
    // Here packing works and the delivery of the finished bundle throws, which send does not
    // catch. The bundle for a was already taken off the list, so just the one for b remains.
    EXPECT_THROW(bundles.send(), Ex_Fail);
    ASSERT_EQ(bundles.bundles().size(), 1u);
    EXPECT_EQ(bundles.bundles()[0].address, b);
    port::remove_file(file("outbound"));
    bundles.send();
    EXPECT_EQ(flow("13a60007.dlo").substr(0, 1), "^");
    // The second send serves b alone; the bundle for a is not retried from this list.
    EXPECT_FALSE(port::exists(file("outbound/139c0064.dlo")));
}

TEST_F(ZipListTest, EmptyListDoesNothing) {
    zip_list bundles;
    // With no bundles there is nothing to promise or pack, so no message may appear.
    EXPECT_EQ(stderr_of([&] { bundles.send(); }), "");
}

}  // namespace
