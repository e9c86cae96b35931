// RIFs as whole files: making, reading, relaying and unpacking them, and the
// tails a reader refuses.
#include "rif/rif.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "port/file_handle.h"
#include "port/files.h"
#include "testing/failure_text.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"
#include "text/little_endian.h"

namespace {

using failure_testing::failure_of;
using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

using namespace std::string_literals;

using RifTest = HomeTest;

// Lengths and trailers are both 32-bit numbers stored with the least significant byte first, so
// this one helper serves for both, including deliberately wrong values.
std::string number(int32_t v) { return le::encode32(v); }

// One record as a writer makes it: L, letter, text, zero byte.
std::string rec(char letter, const std::string& text) {
    // The length covers the letter, the text and the zero byte, but not its own four bytes. For
    // the text "ab" it is 4, and the record takes eight bytes.
    return number(static_cast<int32_t>(text.size() + 2)) + letter + text + '\0';
}

// Carried bytes, the records and the trailer pointing at them.
std::string rif_bytes(const std::string& carried, const std::string& records) {
    // The records start directly behind the carried bytes, so their count is also the offset the
    // trailer has to hold: three carried bytes give a trailer of 3.
    return carried + records + number(static_cast<int32_t>(carried.size()));
}

// The letters of a well-formed file's records, in file order.
std::string letters_of(const std::string& bytes) {
    // The trailer is the last four bytes and gives the offset of the first record.
    int32_t at = le::get32(reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 4));
    std::string letters;
    // The walk ends where the trailer begins. Lengths are taken as they stand, so this suits only
    // files known to be well formed.
    while (at < static_cast<int32_t>(bytes.size()) - 4) {
        int32_t length = le::get32(reinterpret_cast<const unsigned char*>(bytes.data() + at));
        letters += bytes[at + 4];
        // The length does not count its own word, hence the added 4. A signature of length 11 at
        // offset 0 puts the next record at 15.
        at += 4 + length;
    }
    return letters;
}

// The smallest set of records that loads: sender, destination and name. Without a 'Y' record the
// type is taken to be a file, so cases add only the record they are about.
const std::string from_to_name = rec('F', "2:5020/7") + rec('T', "2:5030/4") + rec('N', "a.txt");

std::string text(const addr& a) { return a.to_string().c_str(); }

std::string path_text(const rif& r) {
    std::string out;
    for (const addr& a : r.relay_path) out += (out.empty() ? "" : " ") + text(a);
    return out;
}

// The fields a load fills, as one line.
std::string summary(const rif& r) {
    // The creation time is left out because it is preset to the current time when no record gives
    // it; it has its own test.
    return "type " + std::to_string(r.type) + ", from " + text(r.from) + ", to " + text(r.to) +
           ", name <" + r.name.c_str() + ">, desc <" + r.description.c_str() + ">, flags <" +
           r.flags.c_str() + ">, path <" + path_text(r) + ">";
}

// A reading node other than the main address, to show which one "myself" means.
addr other_self() { return addr("2:5020/99"); }

// Each case appends its records to some carried bytes and compares all loaded fields at once, so a
// record that strays into the wrong field shows as well.
TEST_F(RifTest, RecordsLoadIntoTheirFields) {
    struct load_case {
        const char* label;
        std::string records;
        std::string expected;
    };
    const std::string usual = ", to 2:5030/4.0@fidonet, name <a.txt>";
    // In the hand-made records, length 6 covers "Dab", a zero byte and "cd", and the text ends at
    // the zero byte as "ab". Length 3 covers "+xy" without a zero byte, so the text takes all the
    // data. Length 1 is the letter alone, which replaces the earlier "old" with an empty text.
    // Letters are matched by case, so 'n' does not replace the name.
    const std::vector<load_case> cases = {
        {"every letter",
         rec('!', "I=AM=RIF!") + from_to_name + rec('Y', "File") + rec('D', "Some file") +
             rec('C', "5") + rec('P', "2:5020/7") + rec('+', " RRQ REC"),
         "type 1, from 2:5020/7.0@fidonet" + usual +
             ", desc <Some file>, flags < RRQ REC>, path <2:5020/7.0@fidonet>"},
        {"myself in any case means the reading node",
         rec('F', "MySeLf") + rec('T', "2:5030/4") + rec('N', "a.txt"),
         "type 1, from 2:5020/99.0@fidonet" + usual + ", desc <>, flags <>, path <>"},
        {"a path record's trailing words are ignored",
         from_to_name + rec('P', "2:5020/7 relayed by\tsomeone") + rec('P', "2:5030/1"),
         "type 1, from 2:5020/7.0@fidonet" + usual +
             ", desc <>, flags <>, path <2:5020/7.0@fidonet 2:5030/1.0@fidonet>"},
        {"no Y means a file", from_to_name,
         "type 1, from 2:5020/7.0@fidonet" + usual + ", desc <>, flags <>, path <>"},
        {"mail needs no N, its type name in any case",
         rec('F', "2:5020/7") + rec('T', "2:5030/4") + rec('Y', "m"),
         "type 2, from 2:5020/7.0@fidonet, to 2:5030/4.0@fidonet, name <>, desc <>, flags <>, "
         "path <>"},
        {"unknown letters are skipped, the signature is not needed",
         rec('Z', "not an address") + from_to_name + rec('n', "b.txt") + rec('\xff', ""),
         "type 1, from 2:5020/7.0@fidonet" + usual + ", desc <>, flags <>, path <>"},
        {"the later of two T records wins", from_to_name + rec('T', "2:5030/8"),
         "type 1, from 2:5020/7.0@fidonet, to 2:5030/8.0@fidonet, name <a.txt>, desc <>, "
         "flags <>, path <>"},
        {"a text runs to its zero byte, or over all the data",
         from_to_name + number(6) + "Dab\0cd"s + number(3) + "+xy",
         "type 1, from 2:5020/7.0@fidonet" + usual + ", desc <ab>, flags <xy>, path <>"},
        {"a record of the letter alone has an empty text",
         from_to_name + rec('D', "old") + number(1) + "D",
         "type 1, from 2:5020/7.0@fidonet" + usual + ", desc <>, flags <>, path <>"},
    };
    for (const load_case& c : cases) {
        write_file(file("x.rif"), rif_bytes("carried\0bytes"s, c.records));
        rif r;
        // A rif object may be used again, so load has to drop old flags and hops. Hops are
        // appended record by record, and a leftover one would otherwise appear in every expected
        // path.
        r.flags = "stale";
        r.relay_path = {addr("2:5020/5")};
        r.load(file("x.rif").c_str(), other_self());
        EXPECT_EQ(summary(r), c.expected) << c.label;
    }
}

// Leading blanks and a sign are accepted, reading stops at the first character that is not a
// digit, and text without a number gives 0 instead of a failure. Without the record the field
// holds the time of loading.
TEST_F(RifTest, CreatedIsReadAsADecimalNumberOrPresetToNow) {
    struct created_case {
        std::string records;
        int32_t expected;
    };
    const std::vector<created_case> cases = {
        {rec('C', "1700000000"), 1700000000},
        {rec('C', "  -12abc"), -12},
        {rec('C', "x"), 0},
    };
    for (const created_case& c : cases) {
        write_file(file("x.rif"), rif_bytes("", from_to_name + c.records));
        rif r;
        r.load(file("x.rif").c_str(), main_address);
        EXPECT_EQ(r.created, c.expected) << c.records;
    }
    write_file(file("x.rif"), rif_bytes("", from_to_name));
    rif r;
    // The time is taken on both sides of the load, so the preset value can be checked without
    // knowing the exact second.
    std::time_t before = std::time(nullptr);
    r.load(file("x.rif").c_str(), main_address);
    EXPECT_GE(r.created, before);
    EXPECT_LE(r.created, std::time(nullptr));
}

TEST_F(RifTest, ARecordOfTheFullBufferLoadsOneByteMoreIsRefused) {
    // The text of 1998 characters makes a record of 1998 + 2 = 2000 bytes, the longest accepted.
    // One character more makes 2001, which is refused as a whole rather than cut.
    write_file(file("x.rif"), rif_bytes("", from_to_name + rec('D', std::string(1998, 'd'))));
    rif r;
    r.load(file("x.rif").c_str(), main_address);
    EXPECT_EQ(r.description.length(), 1998);

    write_file(file("x.rif"), rif_bytes("", from_to_name + rec('D', std::string(1999, 'd'))));
    EXPECT_EQ(failure_of([&] { r.load(file("x.rif").c_str(), main_address); }),
              "get_elem: elem. buffer overflow ()");
}

// Every refusal has to leave the file as it was, and the message has to tell a bad trailer, a bad
// record and an incomplete set of records apart.
TEST_F(RifTest, MalformedOrIncompleteRifsAreRefused) {
    struct bad_case {
        const char* label;
        std::string bytes;
        std::string failure;  // "%f" stands for the file name
    };
    const std::string past_tail = "get_elem: record runs past the tail (%f)";
    const std::string outside = "seek_to_tail: trailer points outside the file (%f)";
    const std::string too_short = "seek_to_tail: file too short for a RIF (%f)";
    // Two cases sit right at a limit. Length 6 with five bytes of data reaches one byte into the
    // trailer. After "abc" the trailer itself starts at 3, so pointing at 4 is outside, while
    // pointing at 3 is accepted and merely gives an empty tail, refused later as incomplete.
    const std::vector<bad_case> cases = {
        {"L of 0", rif_bytes("x", from_to_name + number(0) + "D"),
         "get_elem: bad record length (%f)"},
        {"negative L", rif_bytes("x", number(-5) + "D" + from_to_name),
         "get_elem: bad record length (%f)"},
        {"L reaching into the trailer", rif_bytes("x", from_to_name + number(6) + "Dabc\0"s),
         past_tail},
        {"L beyond the file", rif_bytes("x", from_to_name + number(100) + "Dabc"), past_tail},
        {"a length word cut by the trailer", rif_bytes("x", from_to_name + "\x01\0"s), past_tail},
        {"negative trailer", "abc" + from_to_name + number(-1), outside},
        {"trailer beyond its own offset", "abc" + number(4), outside},
        {"trailer far beyond the file", from_to_name + number(1 << 30), outside},
        {"three bytes", "abc", too_short},
        {"an empty file", "", too_short},
        {"an empty tail", rif_bytes("abc", ""), "rif::load: Incomplete RIF (%f)"},
        {"no F", rif_bytes("", rec('T', "2:5030/4") + rec('N', "a")),
         "rif::load: Incomplete RIF (%f)"},
        {"no T", rif_bytes("", rec('F', "2:5020/7") + rec('N', "a")),
         "rif::load: Incomplete RIF (%f)"},
        {"a file without N",
         rif_bytes("", rec('F', "2:5020/7") + rec('T', "2:5030/4") + rec('Y', "f")),
         "rif::load: Incomplete RIF (%f)"},
        {"the type NOP",
         rif_bytes("", rec('F', "2:5020/7") + rec('T', "2:5030/4") + rec('Y', "NOP")),
         "rif::load: Unknown RIF type (%f)"},
        {"a bad address", rif_bytes("", from_to_name + rec('P', "node")),
         "aatoi: Invalid argument (Non-digit in number node)"},
    };
    // Output is collected over the whole loop, so the single line expected afterwards also proves
    // that the other cases print nothing themselves.
    capture();
    for (const bad_case& c : cases) {
        write_file(file("x.rif"), c.bytes);
        std::string expected = c.failure;
        size_t at = expected.find("%f");
        // Some failures do not name the file, such as the one of the number parser, so the
        // replacement is made only where the mark occurs.
        if (at != std::string::npos) expected.replace(at, 2, file("x.rif"));
        rif r;
        EXPECT_EQ(failure_of([&] { r.load(file("x.rif").c_str(), main_address); }), expected)
            << c.label;
        EXPECT_EQ(read_file(file("x.rif")), c.bytes) << c.label;
    }
    EXPECT_EQ(captured(), "Error: Unknown RIF type: NOP\n");
    rif r;
    EXPECT_EQ(failure_of([&] { r.load(file("missing.rif").c_str(), main_address); }),
              "rif::load: Can't open file (" + file("missing.rif") + ")");
}

// The length shown is the stored one, counting the letter and the zero byte: "2:5030/4" has 8
// characters and gives 10. The data is shown as it stands in the file, so "myself" appears before
// it is turned into an address.
TEST_F(RifTest, EachRecordReadIsShownAsADebugLine) {
    cfg.DEBUG = true;
    write_file(file("x.rif"),
               rif_bytes("", rec('T', "2:5030/4") + rec('F', "myself") + number(4) + "Nab\0"s));
    capture();
    rif r;
    r.load(file("x.rif").c_str(), main_address);
    EXPECT_EQ(captured(),
              "Debug: record T, len 10, data <2:5030/4>\n"
              "Debug: record F, len 8, data <myself>\n"
              "Debug: record N, len 4, data <ab>\n");
}

// A type is known by its full name or its first letter, in any case. "Files" shows that a longer
// word starting with a known name does not count.
TEST_F(RifTest, TypeNamesAndCodes) {
    struct name_case {
        const char* name;
        unsigned char code;
    };
    for (const name_case& c : std::vector<name_case>{
             {"File", RIF_FILE}, {"f", RIF_FILE}, {"MAIL", RIF_MAIL}, {"m", RIF_MAIL}})
        EXPECT_EQ(rif_type_value(c.name), c.code) << c.name;
    EXPECT_EQ(rif_type_name(RIF_FILE), "File");
    EXPECT_EQ(rif_type_name(RIF_MAIL), "Mail");

    capture();
    // The code for no type gives "NOP" silently, while the unknown value 7 gives the same text
    // together with an error line. That is why three calls leave only two lines.
    EXPECT_EQ(rif_type_name(RIF_NONE), "NOP");
    EXPECT_EQ(rif_type_value("Files"), RIF_NONE);
    EXPECT_EQ(rif_type_name(7), "NOP");
    EXPECT_EQ(captured(), "Error: Unknown RIF type: Files\nError: Unknown RIF type value!\n");
}

// Adds two directories to the home fixture, one for sources and one for the RIFs made from them,
// so a test can tell a leftover in the target from its own source file.
class RifFileTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        ASSERT_EQ(port::make_dir(routed), 0);
        ASSERT_EQ(port::make_dir(file("sub")), 0);
    }

    // The RIF's name is chosen by create_in_dir and comes back through its second argument. With
    // move set the source is gone afterwards, otherwise it is copied. The main address serves as
    // the node that writes the first path record.
    std::string make(rif& r, const std::string& source, bool move) {
        string created;
        r.create_in_dir(routed.c_str(), created, source.c_str(), move, main_address);
        return created.c_str();
    }

    std::string routed = file("routed");
};

// Takes one RIF through its whole life: made from a copied source, loaded, extended by a relaying
// node, loaded again, and finally cut back to the bytes it carried.
TEST_F(RifFileTest, MadeRifHasTheFullTailAndUnpacksToTheSourceAfterRelaying) {
    const std::string carried = "binary\0\xff\r\ndata"s;
    const std::string source = file("sub/Data File.bin");
    write_file(source, carried);
    rif r;
    r.from = main_address;
    r.to = addr("2:5030/4");
    r.type = RIF_FILE;
    r.description = "A file";
    std::time_t before = std::time(nullptr);
    std::string made = make(r, source, false);

    EXPECT_EQ(r.name, "Data File.bin");
    EXPECT_EQ(read_file(source), carried);
    // The 13 characters are a slash, "rif", five characters that vary and ".rif".
    ASSERT_EQ(made.size(), routed.size() + 13);
    EXPECT_EQ(made.substr(0, routed.size() + 4), routed + "/rif");
    EXPECT_EQ(made.substr(made.size() - 4), ".rif");

    rif loaded;
    loaded.load(made.c_str(), main_address);
    EXPECT_GE(loaded.created, before);
    EXPECT_LE(loaded.created, std::time(nullptr));
    std::string self = "2:5020/1.0@fidonet";
    // The creation time cannot be known beforehand, so it is taken from the loaded RIF after being
    // checked against the clock. Comparing the whole file fixes the order of the records, and the
    // missing '+' shows that empty flags write no record.
    EXPECT_EQ(read_file(made),
              rif_bytes(carried, rec('!', "I=AM=RIF!") + rec('N', "Data File.bin") +
                                     rec('F', self) + rec('T', "2:5030/4.0@fidonet") +
                                     rec('Y', "File") + rec('D', "A file") +
                                     rec('C', std::to_string(loaded.created)) + rec('P', self)));

    std::string before_relay = read_file(made);
    add_path_to_rif(made.c_str(), addr("2:5030/9"));
    // The new record begins where the trailer stood, and the same trailer value follows it,
    // because the offset of the first record does not change.
    EXPECT_EQ(read_file(made), before_relay.substr(0, before_relay.size() - 4) +
                                   rec('P', "2:5030/9.0@fidonet") +
                                   number(static_cast<int32_t>(carried.size())));
    loaded.load(made.c_str(), main_address);
    EXPECT_EQ(summary(loaded),
              "type 1, from 2:5020/1.0@fidonet, to 2:5030/4.0@fidonet, name <Data File.bin>, "
              "desc <A file>, flags <>, path <2:5020/1.0@fidonet 2:5030/9.0@fidonet>");

    // Unpacking works in place: the file keeps its name and loses everything from the trailer's
    // offset on.
    unpack_rif(made.c_str());
    EXPECT_EQ(read_file(made), carried);
}

TEST_F(RifFileTest, MovedMailRifHasNoNameRecordAndCarriesItsFlags) {
    write_file(file("sub/1.msg"), "message");
    rif r;
    r.from = main_address;
    r.to = addr("2:5030/4");
    r.type = RIF_MAIL;
    r.flags = "ARQ RRQ";
    std::string made = make(r, file("sub/1.msg"), true);

    EXPECT_FALSE(port::exists(file("sub/1.msg")));
    // The letters show what is left out: no 'N' for mail and no 'D' for an empty description. The
    // flags come last, after the path record.
    EXPECT_EQ(letters_of(read_file(made)), "!FTYCP+");
    rif loaded;
    loaded.load(made.c_str(), main_address);
    EXPECT_EQ(summary(loaded),
              "type 2, from 2:5020/1.0@fidonet, to 2:5030/4.0@fidonet, name <>, desc <>, "
              "flags <ARQ RRQ>, path <2:5020/1.0@fidonet>");
}

// With nothing carried, the first record starts at offset 0 and the trailer is 0 as well, which
// has to count as a valid offset and not as a missing one.
TEST_F(RifFileTest, EmptyFileMakesATailAtOffsetZeroAndUnpacksToNothing) {
    write_file(file("sub/empty"), "");
    rif r;
    r.to = addr("2:5030/4");
    r.type = RIF_FILE;
    std::string made = make(r, file("sub/empty"), false);

    std::string bytes = read_file(made);
    // The signature takes 4 + 11 = 15 bytes.
    EXPECT_EQ(bytes.substr(0, 15), "\x0B\0\0\0!I=AM=RIF!\0"s);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), number(0));
    EXPECT_EQ(letters_of(bytes), "!NFTYCP");
    unpack_rif(made.c_str());
    EXPECT_EQ(read_file(made), "");
}

// Copying and moving have to fail alike, and the target directory has to stay empty, with no
// half-made RIF for a later scan to find. Only the start and the end of the message are compared,
// so the wording between them is free.
TEST_F(RifFileTest, MissingSourceFailsWithoutMakingAnything) {
    rif r;
    const std::string head = "Do_Copy: DosCopy error copying " + file("sub/none") + " to " + routed;
    for (bool move : {false, true}) {
        std::string failure = failure_of([&] { make(r, file("sub/none"), move); });
        EXPECT_EQ(failure.substr(0, head.size()), head) << failure;
        EXPECT_EQ(failure.substr(failure.size() - 4), " (2)") << failure;
    }
    EXPECT_TRUE(std::filesystem::is_empty(routed));
}

// The writer cuts what the reader would refuse. A text of 3000 characters is shortened to 1998,
// which with the letter and the zero byte fills the largest accepted record of 2000 bytes.
TEST_F(RifFileTest, TailKeepsOnlyTheLastNameComponentAndCutsOverlongTexts) {
    write_file(file("x.rif"), "data");
    rif r;
    r.name = "C:\\in\\dir/x.txt";
    r.to = addr("2:5030/4");
    r.type = RIF_FILE;
    r.description = std::string(3000, 'd').c_str();
    {
        // The block ends the stream's life before load opens the same file below.
        rif_stream stream;
        ASSERT_EQ(open_rif_stream(stream, file("x.rif").c_str(), port::open_mode::read_write), 0);
        write_tail(r, stream, main_address);
    }
    rif loaded;
    loaded.load(file("x.rif").c_str(), main_address);
    EXPECT_EQ(loaded.name, "x.txt");
    EXPECT_EQ(std::string(loaded.description.c_str()), std::string(1998, 'd'));
}

TEST_F(RifFileTest, ContentBeyondTheTrailersRangeGetsNoTail) {
    rif_stream stream;
    ASSERT_EQ(open_rif_stream(stream, file("big").c_str(), port::open_mode::create_new), 0);
    // This is 2147483648, one more than the largest value of a signed 32-bit trailer. Extending
    // the file with truncate reaches that size without writing the data.
    const long long two_gigabytes = 1LL << 31;
    ASSERT_EQ(stream.handle.truncate(two_gigabytes), 0);
    rif r;
    EXPECT_EQ(failure_of([&] { write_tail(r, stream, main_address); }),
              "write_tail: file too large for a RIF (" + file("big") + ")");
    long long size = 0;
    ASSERT_EQ(stream.handle.size(size), 0);
    // An unchanged size shows that the check comes before the first record is written; otherwise
    // the file would be left with part of a tail.
    EXPECT_EQ(size, two_gigabytes);
}

TEST_F(RifFileTest, RelayingAndUnpackingRefuseABadTrailerAndChangeNothing) {
    // The file has 3 + 14 + 4 = 21 bytes, so an offset of 50 lies outside. Adding a record there,
    // or cutting the file to that length, would damage it, so both calls have to check the trailer
    // first.
    const std::string bad = "abc" + rec('P', "2:5020/7") + number(50);
    write_file(file("x.rif"), bad);
    const std::string outside = "trailer points outside the file (" + file("x.rif") + ")";
    EXPECT_EQ(failure_of([&] { add_path_to_rif(file("x.rif").c_str(), main_address); }),
              "seek_to_tail: " + outside);
    EXPECT_EQ(failure_of([&] { unpack_rif(file("x.rif").c_str()); }), "seek_to_tail: " + outside);
    EXPECT_EQ(read_file(file("x.rif")), bad);

    EXPECT_EQ(failure_of([&] { add_path_to_rif(file("none.rif").c_str(), main_address); }),
              "add_path_to_rif: Can't open file (" + file("none.rif") + ")");
    EXPECT_EQ(failure_of([&] { unpack_rif(file("none.rif").c_str()); }),
              "unpack_rif: Can't open file (" + file("none.rif") + ")");
    // Opening for reading and writing must not create a missing file, or a mistyped name would
    // leave an empty RIF behind.
    EXPECT_FALSE(port::exists(file("none.rif")));
}

}  // namespace
