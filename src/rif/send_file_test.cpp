// Sending files: the RIF made for the first hop, kill, the missing route,
// and names typed on the command line.
#include "rif/send_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "port/files.h"
#include "rif/rif.h"
#include "testing/failure_text.h"
#include "testing/rif_intake.h"
#include "text/exceptions.h"
#include "text/path.h"

namespace {

using failure_testing::failure_of;
using home_testing::read_file;
using home_testing::write_file;

using namespace std::string_literals;

// Runs send_file end to end in the fixture's home directory, with a recording mailer in place of a
// real one. SetUp gives the tests doc/a.txt to send and a route through 2:5020/7. After a send,
// the tests look at the source file, the relay directory "routed" and the deliveries list. Sent
// RIFs are loaded and then unpacked to compare record and bytes, while refused sends must leave no
// relay directory behind.
class SendFileTest : public rif_testing::IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        port::make_dir(file("doc"));
        write_file(file("doc/a.txt"), content);
        // The destinations 2:5030/x differ from the hop 2:5020/7, so mixing up the RIF's `to` with
        // its first hop shows.
        add_route("2:5030/*", "2:5020/7");
    }

    // The one RIF handed to the mailer, for the first hop 2:5020/7.
    std::string delivered() {
        // EXPECT, because ASSERT needs a function returning void; the empty check below then keeps
        // deliveries[0] in range.
        EXPECT_EQ(deliveries.size(), 1u);
        if (deliveries.empty()) return "";
        EXPECT_EQ(deliveries[0].to, "2:5020/7.0@fidonet");
        return deliveries[0].file;
    }

    // The s suffix keeps all 12 bytes; taken as a C string, the text would end at the NUL after
    // "to be".
    const std::string content = "to be\0sent\r\n"s;
};

// Joins the record into one string, so a mismatch prints all of it; the <> make an empty field or
// a leading space visible.
std::string fields(const rif& r) {
    std::string path;
    for (const addr& a : r.relay_path) path += std::string(a.to_string().c_str()) + " ";
    return "type " + std::to_string(r.type) + ", from " + r.from.to_string().c_str() + ", to " +
           r.to.to_string().c_str() + ", name <" + r.name.c_str() + ">, desc <" +
           r.description.c_str() + ">, flags <" + r.flags.c_str() + ">, path <" + path + ">";
}

TEST_F(SendFileTest, CopyGoesIntoARifWithTheDescriptionForTheFirstHop) {
    // a.txt is the second entry, so taking the first line's description would fail.
    write_file(file("doc/files.bbs"), "b.txt Other\r\na.txt Some words\r\n");
    send_file("doc/a.txt", addr("2:5030/4"), false, RIF_FILE, "", node());

    const std::string made = delivered();
    EXPECT_EQ(std::filesystem::path(made).parent_path(), file("routed"));
    EXPECT_EQ(std::filesystem::path(made).filename().string().substr(0, 3), "rif");
    EXPECT_EQ(read_file(file("doc/a.txt")), content);
    rif r;
    r.load(made.c_str(), main_address);
    EXPECT_EQ(fields(r),
              "type 1, from 2:5020/1.0@fidonet, to 2:5030/4.0@fidonet, name <a.txt>, "
              "desc <Some words>, flags <>, path <2:5020/1.0@fidonet >");
    // Unpacking cuts the record tail off in place, leaving the bare content, so the record has to
    // be loaded before this.
    unpack_rif(made.c_str());
    EXPECT_EQ(read_file(made), content);
}

TEST_F(SendFileTest, KillMovesTheFileIntoAMailRifWithItsFlags) {
    send_file(file("doc/a.txt").c_str(), addr("2:5030/4"), true, RIF_MAIL, " RRQ", node());

    const std::string made = delivered();
    EXPECT_FALSE(port::exists(file("doc/a.txt")));
    rif r;
    r.load(made.c_str(), main_address);
    // A message travels without its name, and with no files.bbs here description_of leaves the
    // description empty.
    EXPECT_EQ(fields(r),
              "type 2, from 2:5020/1.0@fidonet, to 2:5030/4.0@fidonet, name <>, "
              "desc <>, flags < RRQ>, path <2:5020/1.0@fidonet >");
    unpack_rif(made.c_str());
    EXPECT_EQ(read_file(made), content);
}

TEST_F(SendFileTest, WithoutARifRouteNothingIsWritten) {
    // find_route(to, true) passes over a route added with false, so the lookup ends in "Route not
    // found".
    add_route("2:5040/*", "2:5020/8", false);
    EXPECT_EQ(
        failure_of([&] { send_file("doc/a.txt", addr("2:5040/1"), true, RIF_FILE, "", node()); }),
        "base::find_route: EOF (Route not found)");
    // The source survives kill because the throw comes before send_file reaches its deletion.
    EXPECT_EQ(read_file(file("doc/a.txt")), content);
    EXPECT_FALSE(port::exists(file("routed")));
    EXPECT_TRUE(deliveries.empty());
}

// The RIF stays, promised for a later run, and counts as sent.
TEST_F(SendFileTest, AFailedDeliveryLeavesTheFinishedRifInTheRelayDirectory) {
    rif_node failing{routes, main_address, [](const addr&, const string& f) {
                         throw Ex_Fail("deliver", "outbound not writable", f);
                     }};
    // Capturing starts before the send, since the error and warning are printed inside it.
    capture();
    EXPECT_FALSE(send_file("doc/a.txt", addr("2:5030/4"), true, RIF_FILE, "", failing));
    const std::string out = captured();
    EXPECT_NE(out.find("Error: deliver: outbound not writable"), std::string::npos) << out;
    EXPECT_NE(out.find(" for 2:5020/7.0@fidonet waits for the next run"), std::string::npos) << out;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file("routed"))) {
        rif r;
        r.load(entry.path().c_str(), main_address);
        names.push_back(entry.path().filename().string());
    }
    // A scratch .new file left beside the RIF would make this two.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".rif");
    // Kill applies even though delivery failed: the promised RIF already holds the copy.
    EXPECT_FALSE(port::exists(file("doc/a.txt")));
}

TEST_F(SendFileTest, WhatCanNeverArriveIsRefusedBeforeAnythingIsWritten) {
    add_route("2:5060/*", "2:5020/1");  // leads back to this node
    write_file(file("doc/a\tb.txt"), content);
    // Each failure is only the start of the expected text, as paths or system wording may follow.
    // 2:5060/9 passes the own-address check and is refused for its hop, 2:5020/1.
    const struct {
        const char* file;
        const char* to;
        const char* failure;
    } cases[] = {
        {"doc/a\tb.txt", "2:5030/4", "send_file: Unusable file name: a?b.txt"},
        {"doc/a.txt", "2:5020/1", "send_file: Can't send to this node's own address"},
        {"doc/a.txt", "2:5020/1.3", "send_file: Can't send to this node's own address"},
        {"doc/a.txt", "2:5060/9", "send_file: The route to 2:5060/9.0@fidonet leads back to"},
        {"doc", "2:5030/4", "send_file: Can't read "},
        {"doc/fifo", "2:5030/4", "send_file: Can't read "},
        {"doc/none", "2:5030/4", "send_file: Can't read "},
    };
    // ASSERT, since a missing FIFO would also give "Can't read" and the case would pass without
    // testing one.
    ASSERT_EQ(mkfifo(file("doc/fifo").c_str(), 0600), 0);
    for (const auto& c : cases) {
        std::string failure =
            failure_of([&] { send_file(c.file, addr(c.to), true, RIF_FILE, "", node()); });
        EXPECT_EQ(failure.substr(0, std::strlen(c.failure)), c.failure) << failure;
    }
    EXPECT_TRUE(port::exists(file("doc/a.txt")));
    EXPECT_FALSE(port::exists(file("routed")));
    EXPECT_TRUE(deliveries.empty());
    // Only hand_over raises this count, and no refused send gets that far.
    EXPECT_EQ(stats.rifs_total, 0);
}

TEST_F(SendFileTest, CommandLineNamesAreTakenFromTheStartDirectory) {
    const string saved = start_directory;
    start_directory = "/some/start";
    EXPECT_EQ(std::string(command_line_file_name("doc/a.txt").c_str()), "/some/start/doc/a.txt");
    EXPECT_EQ(std::string(command_line_file_name("..\\up/b.txt").c_str()), "/some/up/b.txt");
    EXPECT_EQ(std::string(command_line_file_name("/abs/./c.txt").c_str()), "/abs/c.txt");
    // start_directory is global, so it is put back for later tests; the EXPECTs above let a failed
    // check still reach this line.
    start_directory = saved;
}

}  // namespace
