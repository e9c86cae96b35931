// RIF intake: receiving files and messages, relaying, and the RIFs that
// have to stay where they are.
#include "rif/rif_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "fs/ea_value.h"
#include "port/files.h"
#include "testing/msg_files.h"
#include "testing/rif_intake.h"
#include "text/exceptions.h"

namespace {

using home_testing::read_file;
using home_testing::write_file;
using rif_testing::delivery;
using rif_testing::file_records;
using rif_testing::number;
using rif_testing::rec;
using rif_testing::records;
using rif_testing::rif_bytes;

using namespace std::string_literals;

using RifScanTest = rif_testing::IntakeTest;

// The zero byte, the line end and the 0x1A would each show a copy made as text instead of bytes.
// The s suffix keeps what follows the zero byte, which a plain literal converted to a string would
// lose.
const std::string content = "carried\0bytes\r\n\x1a end"s;

// Gives the bare names of one directory level, subdirectories included but not entered. Being a
// set, it compares equal whatever order the directory yields. The directory has to exist, since
// the iterator throws otherwise.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Follows one file through the branch of process_rif that ends in do_one_rif: the bytes land under
// the carried name, the RIF disappears, and both info lines, the counters, the history attribute
// and the description list agree.
TEST_F(RifScanTest, FileForUsLandsInTheReceivedDirectoryWithItsHistoryAndDescription) {
    const std::string rif_file = file("in/rif00001.rif");
    write_file(rif_file,
               rif_bytes(content, file_records("a.txt", "2:5020/1", {"2:5030/4", "2:5040/2"}) +
                                      rec('D', "Nice file")));
    capture();
    scan_rifs(node(), cfg.INBOUND);
    std::string out = captured();

    const std::string target = file("received/a.txt");
    EXPECT_EQ(read_file(target), content);
    EXPECT_FALSE(port::exists(rif_file));
    EXPECT_NE(out.find("*** Got rif for us: " + rif_file + " from 2:5030/4.0@fidonet"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("*** Rif " + rif_file + " is received as " + target), std::string::npos)
        << out;
    EXPECT_EQ(stats.rifs_total, 1);
    EXPECT_EQ(stats.rifs_for_us, 1);
    EXPECT_EQ(stats.rifs_forwarded, 0);
    // The delivery callback belongs to relaying alone, so a RIF received here must not reach it.
    EXPECT_TRUE(deliveries.empty());

    std::string history;
    ASSERT_EQ(port::get_xattr(target, "user..HISTORY", history), 0);
    // The history starts with the name the file was received under, followed by one Via line for
    // each path record, in the order of the records.
    EXPECT_EQ(history, ea::mvmt_value({("Received as " + target).c_str(),
                                       "Via 2:5030/4.0@fidonet, relayed with VASK",
                                       "Via 2:5040/2.0@fidonet, relayed with VASK"}));
    EXPECT_EQ(read_file(file("received/files.bbs")), "a.txt Nice file\r\n");
    EXPECT_EQ(names_in(file("in")), std::set<std::string>{});
}

// Covers three ways to be ours: 2:5020/1.7 is a point of this node, 2:5060/2 is a further own
// address, and 2:6000/1 is foreign but its route leads to 2:5020/1. The last passes the first
// address check in way_of and is caught by the second, made on the next hop.
TEST_F(RifScanTest, OwnAddressesPointsAndRoutesBackHereMakeARifOurs) {
    own_addresses.push_back(addr("2:5060/2@fidonet"));
    add_route("2:6000/*", "2:5020/1");
    const std::vector<std::string> destinations = {"2:5020/1.7", "2:5060/2", "2:6000/1"};
    for (size_t i = 0; i < destinations.size(); ++i) {
        std::string name = "got" + std::to_string(i);
        write_file(file("in/rif0000" + std::to_string(i) + ".rif"),
                   rif_bytes(content, file_records(name, destinations[i])));
        scan_rifs(node(), cfg.INBOUND);
        EXPECT_EQ(read_file(file("received/" + name)), content) << destinations[i];
    }
    EXPECT_EQ(stats.rifs_for_us, 3);
    EXPECT_TRUE(deliveries.empty());
}

// Relaying changes the RIF by exactly one 'P' record, moves it under its own name and hands the
// new path to the delivery callback.
TEST_F(RifScanTest, RifForAnotherNodeIsRelayedWithOneMorePathRecord) {
    add_route("2:5030/*", "2:5020/7");
    // This route names the destination exactly, yet way_of asks only for routes that carry RIFs,
    // so the wider one through 2:5020/7 has to be chosen.
    add_route("2:5030/4", "2:5020/8", false);  // carries no RIFs
    const std::string tail = file_records("a.txt", "2:5030/4", {"2:5040/2"});
    write_file(file("rif00002.rif"), rif_bytes(content, tail));
    capture();
    scan_rifs(node(), cfg.DIR);
    std::string out = captured();

    const std::string moved = file("routed/rif00002.rif");
    EXPECT_FALSE(port::exists(file("rif00002.rif")));
    // The carried bytes do not change, so the trailer keeps its value and only the record before
    // it is new.
    EXPECT_EQ(read_file(moved), rif_bytes(content, tail + rec('P', "2:5020/1.0@fidonet")));
    EXPECT_EQ(deliveries, (std::vector<delivery>{{"2:5020/7.0@fidonet", moved}}));
    EXPECT_NE(out.find("*** Got rif for 2:5030/4.0@fidonet"), std::string::npos) << out;
    EXPECT_EQ(stats.rifs_forwarded, 1);
    EXPECT_EQ(stats.rifs_total, 1);
    EXPECT_EQ(stats.rifs_for_us, 0);
}

// The only matching route carries no RIFs, so find_route throws while the way is still being
// decided. Nothing has been written or moved by then, and the RIF waits for a run with a better
// route.
TEST_F(RifScanTest, RifWithoutARifRouteStaysUnchanged) {
    add_route("2:5030/*", "2:5020/8", false);
    const std::string bytes = rif_bytes(content, file_records("a.txt", "2:5030/4"));
    write_file(file("rif00003.rif"), bytes);
    capture();
    scan_rifs(node(), cfg.DIR);
    // The failure comes from the route base, yet the line has to name the RIF, or an operator
    // could not tell which file is waiting.
    EXPECT_NE(captured().find("Error: base::find_route: EOF (Route not found, in " +
                              file("rif00003.rif") + ")"),
              std::string::npos);
    EXPECT_EQ(read_file(file("rif00003.rif")), bytes);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(stats.rifs_total, 0);
}

// The mailer may not have fetched the earlier file yet, so replacing it would lose a RIF. Both
// files have to keep their bytes.
TEST_F(RifScanTest, RifOfANameWaitingForTheMailerIsNotRelayedOverIt) {
    add_route("2:5030/*", "2:5020/7");
    port::make_dir(file("routed"));
    write_file(file("routed/rif00004.rif"), "waiting");
    const std::string bytes = rif_bytes(content, file_records("a.txt", "2:5030/4"));
    write_file(file("rif00004.rif"), bytes);
    capture();
    scan_rifs(node(), cfg.DIR);
    EXPECT_NE(captured().find("Error: relay_rif: File " + file("routed/rif00004.rif") +
                              " exist, delaying RIF processing (" + file("rif00004.rif") + ")"),
              std::string::npos);
    // Identical bytes show that the name is checked before the path record is added. In the other
    // order the RIF would grow by one 'P' record on every run that finds the name taken.
    EXPECT_EQ(read_file(file("rif00004.rif")), bytes);
    EXPECT_EQ(read_file(file("routed/rif00004.rif")), "waiting");
    EXPECT_TRUE(deliveries.empty());
}

// Delivery is the last step that can fail in relay_rif. By then the path record is written and the
// RIF moved, so it stays in the relay directory, while the counters, raised only after delivery,
// remain at zero.
TEST_F(RifScanTest, FailedDeliveryLeavesTheRifInTheRelayDirectoryUncounted) {
    add_route("2:5030/*", "2:5020/7");
    const std::string tail = file_records("a.txt", "2:5030/4");
    write_file(file("rif00005.rif"), rif_bytes(content, tail));
    // Uses the same routes and address as the fixture's node, but with a delivery that throws, so
    // nothing except the last step differs.
    rif_node failing{routes, main_address, [](const addr&, const string& f) {
                         throw Ex_Fail("deliver", "outbound not writable", f);
                     }};
    capture();
    scan_rifs(failing, cfg.DIR);
    EXPECT_NE(captured().find("Error: deliver: outbound not writable"), std::string::npos);
    EXPECT_EQ(read_file(file("routed/rif00005.rif")),
              rif_bytes(content, tail + rec('P', "2:5020/1.0@fidonet")));
    EXPECT_EQ(stats.rifs_forwarded, 0);
    EXPECT_EQ(stats.rifs_total, 0);
}

// Two RIFs carry a.txt while a.txt and a.1.txt are taken, so they get a.2.txt and a.3.txt. The
// number goes before the extension, or at the end when there is none, as with README.1.
TEST_F(RifScanTest, ATakenNameGivesTheNewcomerAFreeNameAndReplacesNothing) {
    port::make_dir(file("received"));
    write_file(file("received/a.txt"), "old");
    write_file(file("received/a.1.txt"), "older");
    write_file(file("received/README"), "old");
    write_file(file("in/rif00006.rif"), rif_bytes(content, file_records("a.txt", "2:5020/1")));
    write_file(file("in/rif00007.rif"), rif_bytes(content, file_records("a.txt", "2:5020/1")));
    write_file(file("in/rif00008.rif"), rif_bytes(content, file_records("README", "2:5020/1")));
    capture();
    scan_rifs(node(), cfg.INBOUND);
    std::string out = captured();

    EXPECT_EQ(read_file(file("received/a.txt")), "old");
    EXPECT_EQ(read_file(file("received/a.1.txt")), "older");
    EXPECT_EQ(read_file(file("received/a.2.txt")), content);
    EXPECT_EQ(read_file(file("received/a.3.txt")), content);
    EXPECT_EQ(read_file(file("received/README.1")), content);
    // This ties rif00006 to a.2.txt, so it also relies on that RIF being handled before rif00007.
    EXPECT_NE(out.find("*** File " + file("received/a.txt") + " exists, " +
                       file("in/rif00006.rif") + " is received as " + file("received/a.2.txt")),
              std::string::npos)
        << out;
    // A taken name is an ordinary case with an info line, not an error.
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(names_in(file("in")), std::set<std::string>{});
    EXPECT_EQ(stats.rifs_for_us, 3);
    std::string history;
    ASSERT_EQ(port::get_xattr(file("received/a.2.txt"), "user..HISTORY", history), 0);
    // Because the file was stored under another name, the history has an extra line with the name
    // it was sent under. The test above, where both names are equal, has no such line.
    EXPECT_EQ(history,
              ea::mvmt_value({("Received as " + file("received/a.2.txt")).c_str(), "Sent as a.txt",
                              "Via 2:5030/4.0@fidonet, relayed with VASK"}));
}

// A RIF that has passed this node three times goes round in a routing loop:
// it is held, not relayed again; twice is still relayed.
TEST_F(RifScanTest, ARifThatKeepsComingBackIsHeldAndCounted) {
    add_route("2:5030/*", "2:5020/7");
    // The node itself, 2:5020/1, stands at indexes 1, 3 and 5, each time followed by 2:5020/7, the
    // hop the route would choose again. That makes three passes, the number at which way_of
    // answers looping.
    const std::vector<std::string> loop = {"2:5030/4", "2:5020/1", "2:5020/7", "2:5020/1",
                                           "2:5020/7", "2:5020/1", "2:5020/7"};
    const std::string looping = rif_bytes(content, file_records("a.txt", "2:5030/4", loop));
    write_file(file("rif00020.rif"), looping);
    // The first five hops hold the pair only twice, at indexes 1 and 3, so this RIF is one below
    // the limit and still goes on.
    std::vector<std::string> twice(loop.begin(), loop.begin() + 5);
    write_file(file("rif00021.rif"), rif_bytes(content, file_records("b.txt", "2:5030/4", twice)));
    capture();
    scan_rifs(node(), cfg.DIR);
    std::string out = captured();

    // A held RIF gets no further path record, so its bytes are the same after the move. A later
    // retry therefore counts the same passes and releases it only when the way has changed.
    EXPECT_EQ(read_file(file("held/rif00020.rif")), looping);
    EXPECT_FALSE(port::exists(file("rif00020.rif")));
    // Only the first three hops are compared; the line goes on with the rest of the path.
    EXPECT_NE(out.find("Error: Rif " + file("rif00020.rif") +
                       " for 2:5030/4.0@fidonet goes round in a loop, held as " +
                       file("held/rif00020.rif") +
                       "; path: 2:5030/4.0@fidonet 2:5020/1.0@fidonet 2:5020/7.0@fidonet"),
              std::string::npos)
        << out;
    EXPECT_EQ(deliveries,
              (std::vector<delivery>{{"2:5020/7.0@fidonet", file("routed/rif00021.rif")}}));
    EXPECT_EQ(stats.rifs_held, 1);
    EXPECT_EQ(stats.rifs_forwarded, 1);
    // Held and forwarded RIFs both count towards the total, hence 1 + 1.
    EXPECT_EQ(stats.rifs_total, 2);
}

// The RIF's own name goes into the journals: one with a control character
// is refused before its path record is added.
TEST_F(RifScanTest, ARifWhoseOwnNameHoldsAControlCharacterIsRefusedUnchanged) {
    // With this route in place the RIF would be relayed if its name were accepted, so the refusal
    // can only come from the name check, which process_rif makes before loading anything.
    add_route("2:5030/*", "2:5020/7");
    const std::string bytes = rif_bytes(content, file_records("a.txt", "2:5030/4"));
    write_file(file("rif\t0001.rif"), bytes);
    capture();
    scan_rifs(node(), cfg.DIR);
    std::string out = captured();
    // The tab is written to the output as a backslash and the letter t, so the expected text
    // differs from the real name used to read the file back below.
    EXPECT_NE(
        out.find("Error: process_rif: Unusable RIF file name (" + file("rif\\t0001.rif") + ")"),
        std::string::npos)
        << out;
    EXPECT_EQ(read_file(file("rif\t0001.rif")), bytes);
    EXPECT_TRUE(deliveries.empty());
}

// The nine carried bytes cannot hold a message header, so receiving fails after the RIF's own
// records were read without trouble. The RIF has to survive this, and the mail directory has to
// end up empty.
TEST_F(RifScanTest, AShortMailRifIsReportedWithItsNameAndLeavesNoScratchFile) {
    const std::string bytes = rif_bytes("too short", records("Mail", "2:5020/1"));
    write_file(file("in/rif00030.rif"), bytes);
    capture();
    scan_rifs(node(), cfg.INBOUND);
    std::string out = captured();
    EXPECT_NE(out.find("Error: get_header: Can't read *.msg header"), std::string::npos) << out;
    // The header reader reports its own failure, and the line still has to end with the name of
    // the RIF.
    EXPECT_NE(out.find(file("in/rif00030.rif") + ")"), std::string::npos) << out;
    EXPECT_EQ(read_file(file("in/rif00030.rif")), bytes);
    // The message is prepared under a scratch name beside its target. An empty directory shows
    // that this name is removed on failure too.
    EXPECT_EQ(names_in(file("mail")), std::set<std::string>{});
    EXPECT_EQ(names_in(file("in")), std::set<std::string>{"rif00030.rif"});
    EXPECT_EQ(stats.rifs_total, 0);
}

// A sender's path must not decide where a file lands. The text after the last backslash, slash or
// colon is used, so a drive, a parent directory and a subdirectory all reduce to a plain name.
TEST_F(RifScanTest, OnlyTheLastComponentOfAReceivedNameIsUsed) {
    struct name_case {
        std::string name;
        std::string received;
    };
    const std::vector<name_case> cases = {{"c:\\dir\\a.txt", "a.txt"},
                                          {"../x", "x"},
                                          {"dir/sub/b.txt", "b.txt"},
                                          {"d:c.txt", "c.txt"}};
    for (const name_case& c : cases) {
        // The same RIF name serves for every case, which works because the scan before it deletes
        // the RIF once it is received.
        write_file(file("in/rif00007.rif"), rif_bytes(content, file_records(c.name, "2:5020/1")));
        scan_rifs(node(), cfg.INBOUND);
        EXPECT_EQ(read_file(file("received/" + c.received)), content) << c.name;
    }
    // This is where "../x" would have landed had it been followed from the received directory.
    EXPECT_FALSE(port::exists(file("x")));
    EXPECT_EQ(names_in(file("received")), (std::set<std::string>{"a.txt", "x", "b.txt", "c.txt"}));
}

// A name that gives no usable last component must be refused before anything is made, and the RIF
// kept for the next run.
TEST_F(RifScanTest, UnusableNamesAreRefusedAndTheRifKept) {
    struct name_case {
        std::string name;
        std::string shown;
    };
    // The separators matter here: "dir/" and "c:" leave an empty last component and "a\.." leaves
    // "..". The last case has 256 characters, one more than allowed. The message shows the whole
    // name as carried, not the component, with each control character replaced by a question mark.
    const std::vector<name_case> cases = {
        {"", ""},
        {".", "."},
        {"..", ".."},
        {"dir/", "dir/"},
        {"a\\..", "a\\.."},
        {"c:", "c:"},
        {"a\x01z", "a?z"},
        {"tab\tname", "tab?name"},
        {"line\nbreak", "line?break"},
        {std::string(256, 'n'), std::string(256, 'n')},
    };
    const std::string rif_file = file("in/rif00008.rif");
    for (const name_case& c : cases) {
        const std::string bytes = rif_bytes(content, file_records(c.name, "2:5020/1"));
        // Each round overwrites the RIF that the round before left in place.
        write_file(rif_file, bytes);
        capture();
        scan_rifs(node(), cfg.INBOUND);
        EXPECT_NE(captured().find("Error: do_one_rif: Unusable file name in RIF: " + c.shown +
                                  " (" + rif_file + ")"),
                  std::string::npos)
            << c.shown;
        EXPECT_EQ(read_file(rif_file), bytes) << c.shown;
    }
    EXPECT_EQ(names_in(file("in")), (std::set<std::string>{"rif00008.rif"}));
    // The received directory is missing from the list, so the name is refused before that
    // directory would be made.
    EXPECT_EQ(names_in(file(".")), (std::set<std::string>{"in", "mail"}));
}

// A stored message with transit bits and File Attached set, and the same
// message as received: the attach names a file of the sender, so it goes.
struct mail_case {
    std::string sent;
    std::string received;
};

// Builds the message before and after receiving. Of the five attribute bits only kill_sent
// survives, and the Via lines, each begun by a 0x01 byte, are added behind the text.
mail_case mail_message() {
    msg_testing::header_fields fields;
    fields.attribute = msg_attr::crash | msg_attr::sent | msg_attr::local | msg_attr::kill_sent |
                       msg_attr::file_attached;
    // The zero byte that ends the text is part of the stored message. In the received form it has
    // to follow the Via lines, since text behind it would no longer belong to the message; that is
    // why it is appended last below.
    std::string sent = msg_testing::message(fields, "Hello\r"s + '\0');
    fields.attribute = msg_attr::kill_sent;
    std::string received = msg_testing::message(fields, "Hello\r") +
                           "\x01Via 2:5030/4.0@fidonet, relayed with VASK\r"
                           "\x01Via 2:5040/2.0@fidonet, relayed with VASK\r" +
                           '\0';
    return {sent, received};
}

// The directory already holds messages 1 and 7. Receiving has to pick a new number, leave both in
// place, and store the message with its flags cleared and the Via lines added.
TEST_F(RifScanTest, MailIsReceivedAsTheNextMessageWithViaLines) {
    write_file(file("mail/1.msg"), "one");
    write_file(file("mail/7.msg"), "seven");
    const mail_case m = mail_message();
    write_file(file("in/rif00009.rif"),
               rif_bytes(m.sent, records("Mail", "2:5020/1", {"2:5030/4", "2:5040/2"})));
    scan_rifs(node(), cfg.INBOUND);

    // The existing names are taken out of the set, so exactly one name may remain. The test does
    // not say which number it must be, only that the name is numeric.
    std::set<std::string> names = names_in(file("mail"));
    names.erase("1.msg");
    names.erase("7.msg");
    ASSERT_EQ(names.size(), 1u);
    const std::string received = *names.begin();
    // The first character that is not a digit has to be the dot of the four-character extension.
    EXPECT_EQ(received.find_first_not_of("0123456789"), received.size() - 4) << received;
    EXPECT_EQ(received.substr(received.size() - 4), ".msg");
    EXPECT_EQ(read_file(file("mail/" + received)), m.received);
    EXPECT_EQ(names_in(file("in")), std::set<std::string>{});
    EXPECT_EQ(stats.rifs_for_us, 1);
}

// Without a mail directory the message is still received, into the directory of received files and
// with a warning, instead of being left behind. The type is given here by its one-letter name.
TEST_F(RifScanTest, MailWithoutAMailDirectoryGoesToTheReceivedDirectoryWithAWarning) {
    cfg.VASKMAIL = "";
    const mail_case m = mail_message();
    write_file(file("in/rif00010.rif"),
               rif_bytes(m.sent, records("M", "2:5020/1", {"2:5030/4", "2:5040/2"})));
    capture();
    scan_rifs(node(), cfg.INBOUND);
    EXPECT_NE(captured().find("Warning: VaskMail directory is undefined, receiving mail to " +
                              file("received")),
              std::string::npos);
    EXPECT_EQ(names_in(file("in")), std::set<std::string>{});
    std::set<std::string> names = names_in(file("received"));
    ASSERT_EQ(names.size(), 1u);
    const std::string received = *names.begin();
    // Twelve characters are eight digits and a four-character extension, so the first character
    // that is not a digit stands at index 8.
    EXPECT_EQ(received.size(), 12u);
    EXPECT_EQ(received.find_first_not_of("0123456789"), 8u) << received;
    EXPECT_EQ(read_file(file("received/" + received)), m.received);
}

// The configured directory does not exist beforehand and has to be made during receiving. The
// carried name starts with a backslash, which must not lead to a path outside that directory.
TEST_F(RifScanTest, ASetReceivedDirectoryIsMadeWhenMissing) {
    cfg.INBOUND = "";
    cfg.RECEIVED = file("files/got").c_str();
    // Only the last level is left missing; its parent is provided by the test.
    port::make_dir(file("files"));
    write_file(file("rif00011.rif"), rif_bytes(content, file_records("\\a.txt", "2:5020/1")));
    scan_rifs(node(), cfg.DIR);
    EXPECT_EQ(read_file(file("files/got/a.txt")), content);
    EXPECT_FALSE(port::exists(file("a.txt")));
    EXPECT_FALSE(port::exists(file("rif00011.rif")));
}

// One bad RIF must not stop the scan. The cases are a file shorter than its trailer, a missing
// destination, a bad address, an unknown type, a trailer pointing 100 bytes past the carried data,
// and a record length far beyond the file.
TEST_F(RifScanTest, MalformedRifsAreReportedAndLeftAloneWhileOthersGoOn) {
    const std::vector<std::string> malformed = {
        "xy",
        rif_bytes(content, rec('F', "2:5030/4") + rec('N', "a.txt")),
        rif_bytes(content, rec('F', "no address") + rec('T', "2:5020/1") + rec('N', "a.txt")),
        rif_bytes(content, file_records("a.txt", "2:5020/1") + rec('Y', "NOP")),
        content + number(static_cast<int32_t>(content.size() + 100)),
        rif_bytes(content, number(5000) + "N"),
    };
    for (size_t i = 0; i < malformed.size(); ++i)
        write_file(file("in/rif0000" + std::to_string(i) + ".rif"), malformed[i]);
    // The extension .ri1 also fits the scan pattern, whose last character may be anything.
    write_file(file("in/rif00099.ri1"), rif_bytes(content, file_records("good", "2:5020/1")));
    capture();
    scan_rifs(node(), cfg.INBOUND);
    std::string out = captured();

    EXPECT_EQ(read_file(file("received/good")), content);
    for (size_t i = 0; i < malformed.size(); ++i) {
        const std::string rif_file = file("in/rif0000" + std::to_string(i) + ".rif");
        EXPECT_EQ(read_file(rif_file), malformed[i]) << i;
        // The file name has to close an error line, whichever step refused the RIF.
        EXPECT_NE(out.find(rif_file + ")\n"), std::string::npos) << i << out;
    }
    size_t errors = 0;
    for (size_t at = out.find("Error: "); at != std::string::npos; at = out.find("Error: ", at + 1))
        ++errors;
    // Six bad RIFs give 6 + 1 = 7 lines, because looking up the type name reports the unknown type
    // before load fails.
    EXPECT_EQ(errors, malformed.size() + 1) << out;  // the unknown type writes two lines
    EXPECT_EQ(stats.rifs_for_us, 1);
}

// The request is already set when the scan starts, and still one RIF is received before the scan
// ends. So a RIF is finished rather than cut off, and the other one waits. Which of the two goes
// first is left open.
TEST_F(RifScanTest, AStopRequestEndsTheScanBetweenRifs) {
    write_file(file("in/rif00012.rif"), rif_bytes(content, file_records("one", "2:5020/1")));
    write_file(file("in/rif00013.rif"), rif_bytes(content, file_records("two", "2:5020/1")));
    stop_requested = 1;
    capture();
    scan_rifs(node(), cfg.INBOUND);
    std::string out = captured();
    // The flag is shared by the whole process, so it is cleared before the checks; otherwise later
    // scans would end early.
    stop_requested = 0;
    EXPECT_NE(out.find("Error: Vask execution shut down by signal or ^C, unprocessed rifs left."),
              std::string::npos);
    EXPECT_EQ(stats.rifs_for_us, 1);
    EXPECT_EQ(names_in(file("in")).size(), 1u);
}

}  // namespace
