// The mail packer: which messages are left alone, a message packed into a
// mail RIF and marked or killed, file attaches, the request flags, refused
// subjects, the stop request and names relative to the home directory.
#include "rif/mail_packer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "port/files.h"
#include "rif/msg_header.h"
#include "rif/rif.h"
#include "testing/msg_files.h"
#include "testing/rif_intake.h"

namespace {

using home_testing::read_file;
using home_testing::write_file;
using rif_testing::delivery;

using namespace std::string_literals;

// The defaults describe mail for an address that has a route. The destination is held twice: `to`
// goes into the INTL kludge, dest_net and dest_node into the binary header. A case that changes
// one must change the other, or get_mail_addr adds a warning line and the exact report comparisons
// fail. Designated initializers must follow the order of the fields.
struct message_spec {
    std::string to = "2:5030/4";
    uint16_t dest_net = 5030;
    uint16_t dest_node = 4;
    int to_point = 0;
    uint16_t attribute = 0;
    std::string subject = "Hello";
};

// A message from 2:5020/1 with an INTL kludge (and TOPT for a point).
std::string message_bytes(const message_spec& m) {
    msg_testing::header_fields h;
    h.orig_net = 5020;
    h.orig_node = 1;
    h.dest_net = m.dest_net;
    h.dest_node = m.dest_node;
    h.attribute = m.attribute;
    h.subject = m.subject;
    // INTL names the destination first and the origin second, the order take_intl reads them in.
    std::string text = "\x01INTL " + m.to + " 2:5020/1\r";
    if (m.to_point != 0) text += "\x01TOPT " + std::to_string(m.to_point) + "\r";
    // The s suffix matters: added to a plain literal, '\0' would be pointer arithmetic and the
    // text would get no terminating zero.
    text += "Hello there\r"s + '\0';
    return msg_testing::message(h, text);
}

// The attribute word is stored low byte first. The casts to unsigned char keep a byte of 0x80 or
// more from spreading its sign over the other half.
uint16_t attribute_of(const std::string& file) {
    const std::string bytes = read_file(file);
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[msg_layout::attribute_offset]) |
                                 static_cast<unsigned char>(bytes[msg_layout::attribute_offset + 1])
                                     << 8);
}

class MailPackerTest : public rif_testing::IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        // Mail for 2:5030 has a real next hop, while the route of 2:5040/1 leads to 2:5020/1,
        // which is our own address. A destination outside both, such as 2:5050/1, has no route.
        add_route("2:5030/*", "2:5020/7");
        add_route("2:5040/1", "2:5020/1");
    }

    // Returns the bytes written, so that a test can compare them later with the file left behind
    // or with what a RIF carries.
    std::string put_message(const std::string& name, const message_spec& m) {
        const std::string bytes = message_bytes(m);
        write_file(file("mail/" + name), bytes);
        return bytes;
    }

    // The console output of one walk over the mail directory.
    std::string pack(const std::string& dir) {
        capture();
        pack_mail(node(), dir.c_str());
        return captured();
    }

    // Call this before carried() on the same delivery: that one cuts the records off the file that
    // is read here.
    rif loaded(const delivery& d) {
        rif r;
        r.load(d.file.c_str(), main_address);
        return r;
    }

    // The bytes the RIF carries, once its records are cut off.
    std::string carried(const delivery& d) {
        // Works on the delivered file itself, in place, so the RIF is no longer one afterwards.
        unpack_rif(d.file.c_str());
        return read_file(d.file);
    }

    // The directory may not exist when no RIF was made, and is_empty would throw on a missing one,
    // so existence is asked first.
    bool relay_dir_empty() {
        return !port::exists(file("routed")) || std::filesystem::is_empty(file("routed"));
    }

    std::string notice() const { return "*!* Packing mail in " + file("mail") + "\n"; }
};

// One message that must stay where it is. The cases expected to be silent run with debug output
// on, so their empty report means that not even a debug line was written.
struct skip_case {
    const char* what;
    message_spec message;
    bool debug;
    std::string report;  // what follows the notice line
};

// The info line of a RIF made of `file` and handed to the mailer as d.
std::string sending(const std::string& file, const rif_testing::delivery& d) {
    // The destination is fixed to the default one of message_spec; the hop and the RIF's name come
    // from the delivery, since the name is not known beforehand.
    return "*** Sending " + file + " to 2:5030/4.0@fidonet via " + d.to + " as " + d.file + "\n";
}

TEST_F(MailPackerTest, MessagesNotToBeSentAreLeftAsTheyAre) {
    const std::vector<skip_case> cases = {
        {"sent", {.attribute = msg_attr::sent}, true, ""},
        {"orphan", {.attribute = msg_attr::orphan}, true, ""},
        {"own address", {.to = "2:5020/1", .dest_net = 5020, .dest_node = 1}, true, ""},
        {"point of own address",
         {.to = "2:5020/1", .dest_net = 5020, .dest_node = 1, .to_point = 5},
         true,
         ""},
        {"no route",
         {.to = "2:5050/1", .dest_net = 5050, .dest_node = 1},
         false,
         "Error: base::find_route: EOF (Route not found for 2:5050/1.0@fidonet, message " +
             file("mail/1.msg") + ")\n"},
        {"routed to our node",
         {.to = "2:5040/1", .dest_net = 5040, .dest_node = 1},
         true,
         "Debug: Can't deliver to 2:5040/1.0@fidonet: routed to our node\n"},
    };
    // Each round overwrites the same 1.msg. The file must keep its exact bytes, which also shows
    // that no Sent bit was set, and neither a delivery nor a leftover RIF may appear.
    for (const skip_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = put_message("1.msg", c.message);
        cfg.DEBUG = c.debug;
        EXPECT_EQ(pack(file("mail")), notice() + c.report);
        EXPECT_EQ(read_file(file("mail/1.msg")), bytes);
        EXPECT_TRUE(deliveries.empty());
        EXPECT_TRUE(relay_dir_empty());
    }
}

TEST_F(MailPackerTest, AMessageGoesIntoAMailRifAndIsMarkedSent) {
    const std::string bytes = put_message("1.msg", {});
    const std::string report = pack(file("mail"));
    // ASSERT and not EXPECT, because the lines below index deliveries[0].
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(report, notice() + "*** Message from 2:5020/1.0@fidonet to 2:5030/4.0@fidonet\n" +
                          sending(file("mail/1.msg"), deliveries[0]));

    // The RIF is handed to the first hop, 2:5020/7, while the address inside it stays the final
    // destination, 2:5030/4.
    EXPECT_EQ(deliveries[0].to, "2:5020/7.0@fidonet");
    EXPECT_EQ(std::filesystem::path(deliveries[0].file).parent_path(), file("routed"));
    const rif r = loaded(deliveries[0]);
    EXPECT_EQ(r.type, RIF_MAIL);
    EXPECT_EQ(r.to, addr("2:5030/4"));
    EXPECT_EQ(std::string(r.flags.c_str()), "");
    // The RIF holds the message as it was before marking: pack_msg sets Sent only after
    // send_message has returned, so the bit shows in the stored file and not in the carried copy.
    EXPECT_EQ(carried(deliveries[0]), bytes);
    EXPECT_EQ(attribute_of(file("mail/1.msg")), msg_attr::sent);

    // On a second walk the Sent bit makes pack_msg return before its info line, which leaves the
    // notice alone and no new delivery.
    EXPECT_EQ(pack(file("mail")), notice());
    EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(MailPackerTest, KillSentMovesTheMessageIntoItsRif) {
    // With this bit pack_msg deletes the message once it is sent instead of marking it, so the
    // bytes in the RIF are all that remains to compare.
    const std::string bytes = put_message("1.msg", {.attribute = msg_attr::kill_sent});
    pack(file("mail"));

    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(port::exists(file("mail/1.msg")));
    EXPECT_EQ(carried(deliveries[0]), bytes);
}

// A file attach written on this node.
const uint16_t local_attach = msg_attr::file_attached | msg_attr::local;

// The attachment's RIF is made first but handed over last, so deliveries[0] is the mail and
// deliveries[1] the file.
TEST_F(MailPackerTest, AFileAttachSendsACopyOfTheFileAsASecondRif) {
    port::make_dir(file("files"));
    // The zero byte inside the data shows that the file is carried by length: treated as a C
    // string, its 11 bytes would end after "zipped".
    write_file(file("files/att.zip"), "zipped\0data"s);
    const std::string bytes =
        put_message("1.msg", {.attribute = local_attach, .subject = file("files/att.zip")});
    pack(file("mail"));

    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(loaded(deliveries[0]).type, RIF_MAIL);
    EXPECT_EQ(carried(deliveries[0]), bytes);
    const rif attached = loaded(deliveries[1]);
    EXPECT_EQ(deliveries[1].to, "2:5020/7.0@fidonet");
    EXPECT_EQ(attached.type, RIF_FILE);
    EXPECT_EQ(attached.to, addr("2:5030/4"));
    EXPECT_EQ(std::string(attached.flags.c_str()), "ATT");
    EXPECT_EQ(std::string(attached.name.c_str()), "att.zip");
    EXPECT_EQ(carried(deliveries[1]), "zipped\0data"s);
    // The attached file is copied, never moved: it must still be there, unchanged.
    EXPECT_EQ(read_file(file("files/att.zip")), "zipped\0data"s);
    // Marking adds Sent to the bits already set and clears none of them.
    EXPECT_EQ(attribute_of(file("mail/1.msg")), local_attach | msg_attr::sent);
}

// flag_text puts the space in front of RRQ and REC whether or not something precedes them, so "
// RRQ" alone keeps its leading space. The last case adds bits that have no flag text and must not
// show.
TEST_F(MailPackerTest, TheMailRifCarriesTheRequestFlagsInTheirOrder) {
    const struct {
        uint16_t attribute;
        const char* flags;
    } cases[] = {
        {msg_attr::audit_request, "ARQ"},
        {msg_attr::return_receipt_request, " RRQ"},
        {msg_attr::is_return_receipt, " REC"},
        {msg_attr::return_receipt_request | msg_attr::is_return_receipt, " RRQ REC"},
        {msg_attr::audit_request | msg_attr::is_return_receipt, "ARQ REC"},
        {msg_attr::audit_request | msg_attr::return_receipt_request | msg_attr::is_return_receipt |
             msg_attr::kill_sent | msg_attr::local,
         "ARQ RRQ REC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Each case counts its own single delivery, and the message is written anew because the
        // round before left it marked Sent.
        deliveries.clear();
        put_message("1.msg", {.attribute = c.attribute});
        capture();
        // Called directly and not through the walk: the report has no notice line, and an
        // exception would fail the test instead of becoming an error line.
        pack_msg(node(), file("mail/1.msg").c_str());
        const std::string report = captured();
        ASSERT_EQ(deliveries.size(), 1u);
        EXPECT_EQ(report, "*** Message from 2:5020/1.0@fidonet to 2:5030/4.0@fidonet\n" +
                              sending(file("mail/1.msg"), deliveries[0]));
        EXPECT_EQ(std::string(loaded(deliveries[0]).flags.c_str()), c.flags);
    }
}

// MSGID holds an address too, but take_kludge passes over it, so no zone is known and the message
// is refused. As it is left unmarked, the next walk meets it again and reports the same.
TEST_F(MailPackerTest, AMessageWithoutZoneKludgesIsReportedOnEveryRun) {
    msg_testing::header_fields h;
    const std::string bytes = msg_testing::message(h, "\x01MSGID: 2:5020/1 1234\rHi\r"s + '\0');
    write_file(file("mail/1.msg"), bytes);
    const std::string report = notice() +
                               "Error: get_mail_addr: No DOMAIN or INTL kludge in message, unknown "
                               "zone (" +
                               file("mail/1.msg") + ")\n";
    EXPECT_EQ(pack(file("mail")), report);
    EXPECT_EQ(pack(file("mail")), report);
    EXPECT_EQ(read_file(file("mail/1.msg")), bytes);
    EXPECT_TRUE(deliveries.empty());
}

// Each round has three messages: one with a bad subject, one too short to hold a header, and a
// good one. The good one must still be sent, whatever order the directory yields them in.
TEST_F(MailPackerTest, UnusableAttachSubjectsAreRefusedAndTheWalkGoesOn) {
    port::make_dir(file("files"));
    // Opening a FIFO for reading normally waits for a writer, so a packer that simply opened it
    // would hang here.
    ASSERT_EQ(mkfifo(file("files/fifo").c_str(), 0600), 0);
    // The expected text shows which check refused the subject: control characters come back masked
    // as "?", relative names come back resolved against the home directory, and a subject as long
    // as its field fails the length test before its content is looked at.
    const struct {
        std::string subject;
        std::string error;
    } cases[] = {
        {"", "No attached file named in the subject"},
        {"   ", "No attached file named in the subject"},
        {"att\x01.zip\x7f", "Unusable attached file name: att?.zip?"},
        {"files/none.zip",
         "Can't read attached file " + file("files/none.zip") + ": No such file or directory"},
        {"files", "Can't read attached file " + file("files") + ": not a regular file"},
        {"files/fifo", "Can't read attached file " + file("files/fifo") + ": not a regular file"},
        {std::string(msg_layout::subject_size, 'x'),
         "Subject of *.msg header has no terminating zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        deliveries.clear();
        const std::string bad =
            put_message("1.msg", {.attribute = local_attach, .subject = c.subject});
        // Five bytes, well below the 190 of a header, so get_header throws.
        write_file(file("mail/2.msg"), "short");
        // Written again in every round, because the previous one marked it Sent and it would be
        // skipped.
        put_message("3.msg", {});

        const std::string out = pack(file("mail"));
        EXPECT_NE(out.find("Error: pack_msg: " + c.error + " (" + file("mail/1.msg") + ")\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Error: get_header: Can't read *.msg header of " + file("mail/2.msg") +
                           " (file shorter than 190 bytes)\n"),
                  std::string::npos);
        EXPECT_EQ(read_file(file("mail/1.msg")), bad);
        // The one delivery is that of 3.msg: neither error ended the walk, and the refused message
        // sent nothing.
        ASSERT_EQ(deliveries.size(), 1u);
        EXPECT_EQ(attribute_of(file("mail/3.msg")), msg_attr::sent);
    }
}

TEST_F(MailPackerTest, AStopRequestEndsTheWalkAfterTheMessageInHand) {
    put_message("1.msg", {});
    put_message("2.msg", {});
    // Set before the walk starts, yet one message is still packed: the request takes effect after
    // the message in hand.
    stop_requested = 1;
    const std::string out = pack(file("mail"));
    // The flag is global, so it is put back before the checks; left set, it would cut short later
    // walks in this process.
    stop_requested = 0;

    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_NE(out.find("Error: Vask execution shut down by signal or ^C\n"), std::string::npos);
    // The directory order is not fixed, so the test does not say which message went. The two
    // attributes combined give Sent and they differ, hence exactly one is marked.
    EXPECT_EQ(attribute_of(file("mail/1.msg")) | attribute_of(file("mail/2.msg")), msg_attr::sent);
    EXPECT_NE(attribute_of(file("mail/1.msg")), attribute_of(file("mail/2.msg")));
}

// The attached file is copied into its RIF before the message leaves: a
// file that passes the first look but cannot be read to its end leaves
// nothing sent.
TEST_F(MailPackerTest, AnAttachmentThatCannotBeCopiedSendsNothing) {
    // On Linux this file passes for a regular one and can be opened, but reading it from offset 0
    // fails with an input/output error. That gets past attached_file and fails only in the copy.
    if (!port::is_regular_file("/proc/self/mem")) GTEST_SKIP() << "no /proc";
    const std::string bytes =
        put_message("1.msg", {.attribute = local_attach, .subject = "/proc/self/mem"});
    const std::string out = pack(file("mail"));
    EXPECT_NE(
        out.find("Error: Do_Copy: DosCopy error copying /proc/self/mem to " + file("routed/")),
        std::string::npos)
        << out;
    // The " for attached file" part is what attachment_rif appends before it rethrows, so the line
    // names both the file and the message.
    EXPECT_NE(out.find(" for attached file /proc/self/mem (5: Input/output error, in " +
                       file("mail/1.msg") + ")"),
              std::string::npos)
        << out;
    EXPECT_TRUE(deliveries.empty());
    // The RIF begun for the copy must be gone as well, not only undelivered.
    EXPECT_TRUE(relay_dir_empty());
    EXPECT_EQ(read_file(file("mail/1.msg")), bytes);
}

// A delivery that fails leaves both RIFs promised for a later run: the
// message counts as sent and is not packed again.
TEST_F(MailPackerTest, AFailedDeliveryLeavesBothRifsForALaterRun) {
    write_file(file("att.txt"), "attached");
    put_message("1.msg", {.attribute = local_attach, .subject = "att.txt"});
    rif_node failing = node();
    // Delivery comes after the RIF has been made, so a throw here finds a complete RIF on disk,
    // unlike a failed copy.
    failing.deliver_to = [](const addr&, const string& made) {
        throw Ex_Fail("deliver", "No outbound", made);
    };
    capture();
    pack_mail(failing, file("mail").c_str());
    const std::string out = captured();
    size_t waiting = 0;
    // Counts the occurrences, one expected for each RIF; the search resumes one character past the
    // last hit.
    for (size_t at = out.find("waits for the next run"); at != std::string::npos;
         at = out.find("waits for the next run", at + 1))
        ++waiting;
    EXPECT_EQ(waiting, 2u) << out;
    // A set makes the comparison independent of the order in which the directory lists the two
    // RIFs.
    std::set<int> types;
    for (const auto& entry : std::filesystem::directory_iterator(file("routed")))
        types.insert(loaded({"", entry.path().string()}).type);
    EXPECT_EQ(types, (std::set<int>{RIF_FILE, RIF_MAIL}));
    // The failed delivery did not come back to pack_msg as an exception, or msg_mark_sent would
    // not have been reached.
    EXPECT_EQ(attribute_of(file("mail/1.msg")), local_attach | msg_attr::sent);
}

// A message from the network cannot make this node send one of its files.
TEST_F(MailPackerTest, AnAttachThatIsNotLocalGoesWithoutItsFile) {
    // The file exists and can be read, so only the missing Local bit can be what keeps it from
    // being sent.
    write_file(file("secret.txt"), "not for them");
    put_message("1.msg", {.attribute = msg_attr::file_attached, .subject = file("secret.txt")});
    const std::string out = pack(file("mail"));
    EXPECT_NE(out.find("Warning: Message " + file("mail/1.msg") +
                       " is not local, its attached file is not sent\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(loaded(deliveries[0]).type, RIF_MAIL);
    // The message itself still goes and is marked, and its File Attached bit is kept.
    EXPECT_EQ(attribute_of(file("mail/1.msg")), msg_attr::file_attached | msg_attr::sent);
}

// The walked directory and a relative attached name are both taken from the
// home directory (the current one during a run), not from the message's.
TEST_F(MailPackerTest, RelativeNamesAreTakenFromTheHomeDirectory) {
    // Two files of the same name with different contents: the bytes carried tell which directory
    // the name was resolved in.
    write_file(file("att.txt"), "from home");
    write_file(file("mail/att.txt"), "beside the message");
    put_message("1.msg", {.attribute = local_attach, .subject = "att.txt"});

    capture();
    pack_mail(node(), "mail");
    const std::string report = captured();
    ASSERT_EQ(deliveries.size(), 2u);
    // The notice repeats the directory as it was given, while the sending lines show the absolute
    // names made by absolute_name.
    EXPECT_EQ(report,
              "*!* Packing mail in mail\n"
              "*** Message from 2:5020/1.0@fidonet to 2:5030/4.0@fidonet\n" +
                  sending(file("mail/1.msg"), deliveries[0]) +
                  sending(file("att.txt"), deliveries[1]));
    EXPECT_EQ(loaded(deliveries[0]).type, RIF_MAIL);
    EXPECT_EQ(carried(deliveries[1]), "from home");
    EXPECT_EQ(attribute_of(file("mail/1.msg")), local_attach | msg_attr::sent);
}

}  // namespace
