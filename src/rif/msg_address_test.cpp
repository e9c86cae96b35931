// Origin and destination of a stored message from its header and its
// INTL, DOMAIN, FMPT and TOPT kludges, and the refusal of bad kludges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rif/msg_address.h"
#include "testing/home_fixture.h"
#include "testing/msg_files.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;
using home_testing::write_file;

// Runs get_mail_addr on messages written to one scratch file and checks the addresses, subject and
// attribute word it gives, or the exception and error line of a refusal. A test passes kludge
// text, and header fields where they matter, to write_message and then calls read_addresses, which
// fills the fixture's output members. Those members are not cleared between the cases of a loop.
// Printed output is checked by calling capture() before the read and captured() after it.
class MsgAddressTest : public HomeTest {
protected:
    // With the default fields the kludge "INTL 1:2/3 4:5/6" must give no zone-gate warning, so
    // they have to agree with net/node 2/3 and 5/6. A test that wants a mismatch passes its own f.
    void write_message(const std::string& text, const msg_testing::header_fields& f = {}) {
        write_file(name, msg_testing::message(f, text));
    }
    void read_addresses() { get_mail_addr(name.c_str(), from, to, subject, attribute); }

    // Only the name is set up here, not the file, so a read before write_message meets a missing
    // message.
    std::string name = file("17.msg");
    addr from, to;
    string subject;
    uint16_t attribute = 0;
};

// from and to hold the full printed form, so an address whose kludges give no point or domain is
// expected with ".0" and "@fidonet".
struct address_case {
    const char* label;
    std::string text;
    const char* from;
    const char* to;
};

TEST_F(MsgAddressTest, KludgesGiveOriginAndDestination) {
    // Some literals are split after \x01 because a hex escape takes in every hex digit that
    // follows: "\x01FMPT" would begin with the escape \x01F, and the D of DOMAIN would be
    // swallowed the same way. I, M and T are not hex digits, so INTL, MSGID and TOPT need no
    // split.
    const address_case cases[] = {
        {"intl names the destination first, fmpt the origin point",
         "\x01INTL 1:2/3 4:5/6\r\x01"
         "FMPT 7\r",
         "4:5/6.7@fidonet", "1:2/3.0@fidonet"},
        {"a point is the leading number of its value",
         "\x01INTL 1:2/3 4:5/6\r\x01"
         "FMPT 7 junk\r\x01TOPT 12x\r",
         "4:5/6.7@fidonet", "1:2/3.12@fidonet"},
        {"topt gives the destination point, kludge points are replaced",
         "\x01INTL 1:2/3.5 4:5/6.8\r\x01TOPT 9\r", "4:5/6.0@fidonet", "1:2/3.9@fidonet"},
        {"a name with a colon, in small letters", "\x01intl: 1:2/3 4:5/6\r", "4:5/6.0@fidonet",
         "1:2/3.0@fidonet"},
        {"domain wins over a later intl",
         "\x01"
         "DOMAIN othernet 1:2/3 fidonet 4:5/6\r\x01INTL 9:9/9 8:8/8\r",
         "4:5/6.0@fidonet", "1:2/3.0@othernet"},
        {"domain wins over an earlier intl",
         "\x01INTL 9:9/9 8:8/8\r\x01"
         "Domain: fidonet 1:2/3 fsxnet 4:5/6\r",
         "4:5/6.0@fsxnet", "1:2/3.0@fidonet"},
        {"a later intl replaces an earlier one", "\x01INTL 9:9/9 8:8/8\r\x01INTL 1:2/3 4:5/6\r",
         "4:5/6.0@fidonet", "1:2/3.0@fidonet"},
        {"an intl address may carry a domain", "\x01INTL 1:2/3@fsxnet 4:5/6@fsxnet\r",
         "4:5/6.0@fsxnet", "1:2/3.0@fsxnet"},
        {"other kludges and text lines are passed over",
         "\x01MSGID: 4:5/6 12345678\rHello\r\x01INTL 1:2/3 4:5/6\r", "4:5/6.0@fidonet",
         "1:2/3.0@fidonet"},
    };
    for (const address_case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each text already ends in \r, so the \r in front of Body makes the empty line that ends
        // the kludge scan. The zero is added as a char because one inside the literal would only
        // end the C string.
        write_message(c.text + "\rBody\r" + '\0');
        read_addresses();
        EXPECT_EQ(from.to_string(), c.from);
        EXPECT_EQ(to.to_string(), c.to);
    }
}

TEST_F(MsgAddressTest, SubjectAndAttributeComeFromTheHeader) {
    msg_testing::header_fields f;
    f.subject = "/var/spool/nodelist.zip";
    // 0x0091 includes file_attached (0x0010) and kill_sent (0x0080); the word must come back as
    // stored, with no bit masked out.
    f.attribute = 0x0091;
    write_message("\x01INTL 2:2/3 2:5/6\r", f);
    read_addresses();
    EXPECT_EQ(std::string(subject.c_str()), f.subject);
    EXPECT_EQ(attribute, 0x0091);
}

TEST_F(MsgAddressTest, ZoneGateWarningWhenTheHeaderDiffersOnly) {
    capture();
    write_message("\x01INTL 1:2/3 4:5/6\r");
    read_addresses();
    EXPECT_EQ(captured(), "");

    msg_testing::header_fields f;
    // One differing word is enough for the warning: the header now says node 4 while the kludge
    // says node 3.
    f.dest_node = 4;
    capture();
    write_message("\x01INTL 1:2/3 4:5/6\r", f);
    read_addresses();
    EXPECT_EQ(captured(), "Warning: Zonegateing is nor supported neither required with VASK\n");
    // The kludge wins over the header, so the node is still 3 after the warning.
    EXPECT_EQ(to.to_string(), "1:2/3.0@fidonet");
}

struct refused_case {
    const char* label;
    std::string text;
    const char* what;
    std::string error_line;  // written before the refusal, or ""
};

TEST_F(MsgAddressTest, MissingOrBadKludgesAreRefused) {
    const char* const no_zone = "No DOMAIN or INTL kludge in message, unknown zone";
    // The numeric cases sit at the edges: 65536 is one above the largest 16-bit number, and
    // 4294967300 is 2^32 + 4, which a 32-bit parse would wrap to the valid zone 4. In "Hi\r\r" the
    // second \r is the empty line, so the INTL after it is not seen.
    const refused_case cases[] = {
        {"no kludges at all", "Just text\r", no_zone, ""},
        {"intl after the first empty line", "Hi\r\r\x01INTL 1:2/3 4:5/6\r", no_zone, ""},
        {"intl with one word", "\x01INTL 1:2/3\r", no_zone,
         "Error: Unparsable intl 1:2/3 (" + name + ")\n"},
        {"domain with three words",
         "\x01"
         "DOMAIN fidonet 1:2/3 fidonet\r",
         no_zone, "Error: Unparsable intl fidonet 1:2/3 fidonet (" + name + ")\n"},
        {"zone out of range", "\x01INTL 65536:2/3 4:5/6\r", "Invalid address in INTL kludge", ""},
        {"number wrapping round", "\x01INTL 1:2/3 4294967300:5/6\r",
         "Invalid address in INTL kludge", ""},
        {"wildcard", "\x01INTL 1:2/3 *:5/6\r", "Invalid address in INTL kludge", ""},
        {"missing node", "\x01INTL 1:2/3 4:5\r", "Invalid address in INTL kludge", ""},
        {"trailing words", "\x01INTL 1:2/3 4:5/6 x\r", "Invalid address in INTL kludge", ""},
        {"control character", "\x01INTL 1:2/3 4:5/6\x1b[2J\r", "Invalid address in INTL kludge",
         ""},
        {"domain with a slash",
         "\x01"
         "DOMAIN fido/net 1:2/3 fidonet 4:5/6\r",
         "Invalid domain in DOMAIN kludge", ""},
        {"domain address without net",
         "\x01"
         "DOMAIN fidonet 1:2 fidonet 4:5/6\r",
         "Invalid address in DOMAIN kludge", ""},
        {"point out of range",
         "\x01INTL 1:2/3 4:5/6\r\x01"
         "FMPT 65536\r",
         "Invalid point number in FMPT kludge", ""},
        {"negative point", "\x01INTL 1:2/3 4:5/6\r\x01TOPT -1\r",
         "Invalid point number in TOPT kludge", ""},
        {"point that is not a number", "\x01INTL 1:2/3 4:5/6\r\x01TOPT x\r",
         "Invalid point number in TOPT kludge", ""},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.label);
        write_message(c.text);
        capture();
        // The common base General_Ex is caught because the table mixes Ex_Fail for an unknown zone
        // with Ex_Arg for a bad kludge value.
        try {
            read_addresses();
            ADD_FAILURE() << "accepted";
        } catch (const General_Ex& e) {
            EXPECT_EQ(e.where, "get_mail_addr");
            // Compared as a prefix, because the message for a bad value goes on with the value
            // itself.
            EXPECT_EQ(std::string(e.what.c_str()).substr(0, std::strlen(c.what)), c.what);
            EXPECT_EQ(e.extra, string(name.c_str()));
        }
        // A kludge with too few words is reported and passed over, so its case has two results:
        // this printed line and then the unknown-zone exception. The other cases must print
        // nothing.
        EXPECT_EQ(captured(), c.error_line);
    }
}

TEST_F(MsgAddressTest, ControlCharactersAreNotEchoed) {
    write_message("\x01INTL 1:2/3 4:5/6\x1b[2J\r");
    try {
        read_addresses();
        FAIL() << "accepted";
    } catch (const Ex_Arg& e) {
        // Only the escape byte 0x1b turns into '?'; the printable "[2J" behind it stays.
        EXPECT_EQ(e.what, "Invalid address in INTL kludge: 1:2/3 4:5/6?[2J");
    }
}

TEST_F(MsgAddressTest, UnreadableMessagesAreRefused) {
    try {
        // Nothing has been written yet, so this read fails at the open.
        read_addresses();
        FAIL() << "a missing message was read";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.what, "Can't open " + string(name.c_str()));
    }
    // 100 bytes end inside the 190-byte header: the file opens, but reading its header fails.
    write_file(name, msg_testing::message({}, "").substr(0, 100));
    EXPECT_THROW(read_addresses(), Ex_Fail);
}

// Only a file attach needs its subject; one that fills the field is read.
TEST_F(MsgAddressTest, SubjectWithoutTerminatingZeroIsRead) {
    msg_testing::header_fields f;
    f.subject = std::string(msg_layout::subject_size, 'x');
    write_message("\x01INTL 1:2/3 4:5/6\r", f);
    read_addresses();
    EXPECT_EQ(std::string(subject.c_str()), f.subject);
    // The unterminated subject must not stop the kludges from being read.
    EXPECT_EQ(to.to_string(), "1:2/3.0@fidonet");
}

}  // namespace
