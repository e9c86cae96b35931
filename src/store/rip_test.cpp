/*
 * Checks the text a rip writes, what load makes of such text again, and the helpers for flags, hop
 * counts, type names and created times. Most tests put a few lines into a file of the fixture's
 * home directory, load it into a fresh rip and compare the fields, the exception or the printed
 * messages. Messages are collected between capture() and captured(), so a test that compares them
 * has to wrap the load in that pair. The expectations also rest on the fixture's main address
 * being 2:5020/1.
 */
#include "store/rip.h"

#include <gtest/gtest.h>
#include <climits>

#include <vector>

#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

using RipTest = HomeTest;

// A RIP from 2:5020/7 that declares itself RIF-capable, plus more lines.
std::string rip_text(const std::string& more) {
    // There is no type line, so load takes the RIP as AD unless more names a type, and an AD RIP
    // needs an ad line from more. The capas address has to equal the from address, or load would
    // add the RIF minus flag.
    return "from 2:5020/7\ncapas 2:5020/7 RIF\ncreated 1/2/96 3:04:05\n" + more;
}

TEST_F(RipTest, WrittenRipHasTheExactFormAndReadsBackTheSame) {
    rip r;
    r.type = RIP_AD;
    r.from = addr("2:5020/7");
    r.to = addr("2:5020/1");
    r.creator = addr("2:5030/9");
    r.ad = addr("2:5030/*");
    r.hops = 3;
    // The month is kept one less, so 12 is stored as 11 and written as 12 again. Numbers are
    // written without padding: 7:08:09 comes out as 7:8:9.
    r.created_s("5/12/126 7:08:09");
    // Added in lower case and in reverse order on purpose: the file must show "+A,B".
    add_flag(r.plus_flags, "b");
    add_flag(r.plus_flags, "a");
    add_flag(r.minus_flags, "na");
    r.path = {addr("2:5020/7"), addr("2:5030/9")};
    r.seenby = {addr("2:5020/*")};
    // Lines with an unknown keyword are written last and unchanged. The empty one becomes a bare
    // line end, which load reads as an extra line again, so both survive the round trip.
    r.extra_lines = {"X-Foo bar", ""};

    string name = r.save_to_dir(home.path().c_str());
    std::string base_name = std::string(name.c_str()).substr(home.path().size() + 1);
    // "rip", five characters in place of the question marks and ".rip" make 12.
    ASSERT_EQ(base_name.size(), 12u);
    EXPECT_EQ(base_name.substr(0, 3), "rip");
    EXPECT_EQ(base_name.substr(8), ".rip");
    EXPECT_EQ(read_file(name.c_str()),
              "type AD\n"
              "from 2:5020/7.0@fidonet\n"
              "capas 2:5020/7.0@fidonet RIF\n"
              "to 2:5020/1.0@fidonet\n"
              "created 5/12/126 7:8:9\n"
              "creator 2:5030/9.0@fidonet\n"
              "flags +A,B -NA !\n"
              "ad 2:5030/*.0@fidonet\n"
              "hops 3\n"
              "path 2:5020/7.0@fidonet\n"
              "path 2:5030/9.0@fidonet\n"
              "seenby 2:5020/*.0@fidonet\n"
              "X-Foo bar\n"
              "\n");

    capture();
    rip back;
    back.load(name);
    // Silence proves that nothing had to be repaired: type and creator are present, and the capas
    // line repeats the from address with RIF. That is also why the minus flags below hold NA
    // alone.
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(back.type, RIP_AD);
    EXPECT_EQ(back.from, r.from);
    EXPECT_EQ(back.to, r.to);
    EXPECT_EQ(back.creator, r.creator);
    EXPECT_EQ(back.ad, r.ad);
    EXPECT_EQ(back.hops, 3);
    EXPECT_EQ(back.created.tm_mday, 5);
    EXPECT_EQ(back.created.tm_mon, 11);
    EXPECT_EQ(back.created.tm_year, 126);
    EXPECT_EQ(back.created.tm_hour, 7);
    EXPECT_EQ(back.created.tm_min, 8);
    EXPECT_EQ(back.created.tm_sec, 9);
    EXPECT_EQ(back.plus_flags, (flag_set{"A", "B"}));
    EXPECT_EQ(back.minus_flags, (flag_set{"NA"}));
    EXPECT_TRUE(back.not_flags.empty());
    EXPECT_EQ(back.path, r.path);
    EXPECT_EQ(back.seenby, r.seenby);
    ASSERT_EQ(back.extra_lines.size(), 2u);
    EXPECT_EQ(back.extra_lines[0], "X-Foo bar");
    EXPECT_EQ(back.extra_lines[1], "");
}

TEST_F(RipTest, OffSearchAndOtherTypesWriteTheirOwnValueLines) {
    struct row {
        unsigned char type;
        const char* tail;  // the lines after "flags"
    } rows[] = {
        {RIP_OFF, "off 2:5030/*.0@fidonet\nhops 2\n"},
        {RIP_SEARCH, "search who knows\nhops 2\n"},
        {RIP_PING, ""},
    };
    for (const row& c : rows) {
        rip r;
        r.type = c.type;
        r.from = r.to = r.creator = addr("2:5020/1");
        // off, search and hops are filled for every row, so a line written for the wrong type
        // shows up in the tail. PING must write none of them, not even hops.
        r.off = addr("2:5030/*");
        r.search = "who knows";
        r.hops = 2;
        r.created_s("1/1/126 0:0:0");
        FILE* out = port::open_stream(file("one.rip"), "w");
        ASSERT_NE(out, nullptr);
        r.save_to_file(out);
        // save_to_file flushes but does not close; the stream stays with the caller.
        std::fclose(out);
        std::string text = read_file(file("one.rip"));
        // The searched text is 12 characters long with its line end, so what remains begins right
        // after the flags line.
        std::string after_flags = text.substr(text.find("flags + - !\n") + 12);
        EXPECT_EQ(after_flags, c.tail) << int(c.type);
    }
}

TEST_F(RipTest, EmptyFlagListsReadBackEmptyAndDoubleCommasInsertAnEmptyWord) {
    // The plus set starts as {OLD}: a value without a '+' list leaves it.
    struct row {
        const char* value;
        flag_set plus, minus, not_set;
    } rows[] = {
        {"+a,b -na !", flag_set{"A", "B"}, flag_set{"NA"}, {}},
        {"-X", flag_set{"OLD"}, flag_set{"X"}, {}},
        {"!A -B", flag_set{"OLD"}, {}, flag_set{"A"}},
        {"+ - !", {}, {}, {}},
        {"  +a,,b - !c  ", flag_set{"", "A", "B"}, {}, flag_set{"C"}},
    };
    for (const row& c : rows) {
        // A list replaces the set instead of adding to it: "+a,b" drops OLD, and a bare "+" leaves
        // the set empty.
        flag_set plus = flag_set{"OLD"}, minus, not_set;
        string text = c.value;
        // The same text goes through the three calls in the order the FLAGS keyword uses. The
        // signs may stand in another order in the text, as "!A -B" shows.
        parse_flags(plus, text, '+');
        parse_flags(minus, text, '-');
        parse_flags(not_set, text, '!');
        EXPECT_EQ(plus, c.plus) << c.value;
        EXPECT_EQ(minus, c.minus) << c.value;
        EXPECT_EQ(not_set, c.not_set) << c.value;
    }
}

TEST_F(RipTest, FlagWordsAreCaseInsensitiveAndJoinedWithCommas) {
    flag_set set;
    add_flag(set, "rif");
    add_flag(set, "Na");
    EXPECT_TRUE(has_flag(set, "RIF"));
    EXPECT_TRUE(has_flag(set, "na"));
    EXPECT_FALSE(has_flag(set, "X"));
    // RIF was added first, yet NA comes first: the text follows the order of the set, not that of
    // insertion.
    EXPECT_EQ(flags_text(set), "NA,RIF");
    EXPECT_EQ(flags_text(flag_set{}), "");
}

TEST_F(RipTest, FailuresNameTheirCauseAndFile) {
    struct row {
        const char* text;
        const char* what;
    } rows[] = {
        {"FROM myself\nCREATED 1/2/96 3:04:05\n", "No AD field in AD-type RIP"},
        {"from 2:5020/7\nad 2:5030/1\n", "Incomplete RIP"},
        {"created 1/2/96 3:04:05\nad 2:5030/1\n", "Incomplete RIP"},
        {"from 2:5020/7\ncreated 1/2/96 3:04:05\ntype off\n", "No OFF field in OFF-type RIP"},
        {"from 2:5020/7\ncreated 1/2/96 3:04:05\ntype SEARCH\n",
         "No SEARCH field in SEARCH-type RIP"},
        {"from 2:5020/7\ncreated 1/2/96 3:04:05\ntype FOO\n", "Unknown RIP type"},
    };
    // The FOO row prints an error for the unknown type before it throws; the output is collected
    // here and dropped after the loop.
    capture();
    for (const row& c : rows) {
        write_file(file("bad.rip"), c.text);
        rip r;
        try {
            r.load(file("bad.rip").c_str());
            ADD_FAILURE() << c.text;
        } catch (const Ex_Fail& e) {
            EXPECT_EQ(e.where, "rip::load");
            EXPECT_EQ(e.what, c.what) << c.text;
            // These checks run after the last line is read, so the file name stands alone, without
            // a line number.
            EXPECT_EQ(e.extra, file("bad.rip").c_str());
        }
    }
    captured();
    rip r;
    try {
        r.load(file("missing.rip").c_str());
        ADD_FAILURE();
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.what, "Can't open");
        EXPECT_EQ(e.extra, file("missing.rip").c_str());
    }
}

TEST_F(RipTest, BadCreatedValuesAndAddressesThrowExArg) {
    struct row {
        const char* created;
        const char* what;
    } rows[] = {
        {"5/12/126", "RIP \"created\" line format incorrect"},
        {"1/2 3:04:05", "RIP date format incorrect"},
        {"1/2/96 3:04", "RIP time format incorrect"},
    };
    for (const row& c : rows) {
        write_file(file("bad.rip"),
                   "from 2:5020/7\nad 2:5030/1\ncreated " + std::string(c.created) + "\n");
        rip r;
        try {
            r.load(file("bad.rip").c_str());
            ADD_FAILURE() << c.created;
        } catch (const Ex_Arg& e) {
            EXPECT_EQ(e.where, "rip::created_s");
            EXPECT_EQ(e.what, c.what);
            // Errors raised while a line is read get the file and line appended to the offending
            // value; created is the third line here.
            EXPECT_EQ(std::string(e.extra.c_str()),
                      std::string(c.created) + " at " + file("bad.rip") + ":3");
        }
    }
    write_file(file("bad.rip"), rip_text("ad 2:x/1\n"));
    rip r;
    EXPECT_THROW(r.load(file("bad.rip").c_str()), Ex_Arg);
}

// Each date and time field has its range; a number outside it (or one too
// large for any field) is a bad CREATED value, never a wrapped time.
TEST_F(RipTest, CreatedFieldsOutsideTheirRangeAreRefused) {
    // Both ends of the ranges are valid: year 1100 counts from 1900 and means 3000, and second 61
    // allows for leap seconds. Leading zeros are decimal, so 08 and 09 are fine.
    const char* accepted[] = {"31/12/1100 23:59:61", "1/1/0 0:0:0", "05/01/126 07:08:09"};
    for (const char* text : accepted) {
        rip r;
        EXPECT_NO_THROW(r.created_s(text)) << text;
    }
    rip r;
    r.created_s("31/12/1100 23:59:61");
    EXPECT_EQ(r.created.tm_mon, 11);
    EXPECT_EQ(r.created.tm_year, 1100);
    EXPECT_EQ(r.created.tm_sec, 61);
    // The range has to be checked before the number is narrowed to int: 4294967297 is 2^32 + 1 and
    // would wrap to day 1.
    const char* date_refused[] = {
        "0/1/126 0:0:0",           "32/1/126 0:0:0",        "1/0/126 0:0:0",
        "1/13/126 0:0:0",          "1/1/-1 0:0:0",          "1/1/1101 0:0:0",
        "1/-2147483648/126 0:0:0", "1/1/-2147483648 0:0:0", "1/1/99999999999999999999 0:0:0",
        "4294967297/1/126 0:0:0",
    };
    // Likewise 4294967296 is 2^32 and would wrap to second 0.
    const char* time_refused[] = {
        "1/1/126 24:0:0", "1/1/126 0:60:0",         "1/1/126 0:0:62",
        "1/1/126 -1:0:0", "1/1/126 0:0:4294967296",
    };
    auto expect_refused = [](const char* text, const char* what) {
        rip r;
        // created_s fills a copy and assigns it only when date and time are both good. With
        // "1/1/126 24:0:0" the date has already been accepted, yet the year in the record must not
        // become 126.
        std::tm before = r.created;
        try {
            r.created_s(text);
            ADD_FAILURE() << text;
        } catch (const Ex_Arg& e) {
            EXPECT_EQ(e.where, "rip::created_s");
            EXPECT_EQ(e.what, what) << text;
            EXPECT_EQ(e.extra, text);
        }
        EXPECT_EQ(r.created.tm_year, before.tm_year) << text;
        EXPECT_EQ(r.created.tm_mon, before.tm_mon) << text;
    };
    for (const char* text : date_refused) expect_refused(text, "RIP date format incorrect");
    for (const char* text : time_refused) expect_refused(text, "RIP time format incorrect");
}

TEST_F(RipTest, KeywordsAndTypeNamesIgnoreCaseAndMyselfIsTheMainAddress) {
    write_file(file("a.rip"),
               "fRoM MySelf\ncapas 2:5020/1 rif\nCreated 1/2/96 3:04:05\n"
               "Type Ping\nTO 2:5030/1\n");
    capture();
    rip r;
    r.load(file("a.rip").c_str());
    std::string out = captured();
    EXPECT_EQ(r.type, RIP_PING);
    EXPECT_EQ(r.from, main_address);
    // Without a creator line the creator is copied from the sender, which "myself" has already
    // turned into the main address.
    EXPECT_EQ(r.creator, main_address);
    EXPECT_EQ(r.to, addr("2:5030/1"));
    EXPECT_FALSE(has_flag(r.minus_flags, "RIF"));
    EXPECT_NE(out.find("Warning: There's no Creator field, assuming myself as creator: "),
              std::string::npos);
}

TEST_F(RipTest, GluedAdTypeNamesGiveAnAdRip) {
    for (const char* type : {"ADflags + -NA !", "adflags + - !", "ad"}) {
        write_file(file("a.rip"),
                   rip_text("creator 2:5020/7\nad 2:5030/1\ntype " + std::string(type) + "\n"));
        rip r;
        r.load(file("a.rip").c_str());
        EXPECT_EQ(r.type, RIP_AD) << type;
        // The "-NA" glued to the type name is matched as part of that name and never parsed as a
        // flag. The type line comes last in the file here, as the order of keywords does not
        // matter.
        EXPECT_TRUE(r.plus_flags.empty() && r.minus_flags.empty()) << type;
    }
}

TEST_F(RipTest, UnknownTypeWithAnAdLineIsTakenAsAd) {
    write_file(file("a.rip"), rip_text("creator 2:5020/7\ntype FOO\nad 2:5030/1\n"));
    capture();
    rip r;
    r.load(file("a.rip").c_str());
    // The error comes while the type line is read and leaves the type at NOP. The warning follows
    // after the last line, when the ad line seen in between decides for AD.
    EXPECT_EQ(captured(),
              "Error: Unknown RIP type: FOO\n"
              "Warning: There's AD field, assuming AD-type RIP: " +
                  file("a.rip") + "\n");
    EXPECT_EQ(r.type, RIP_AD);
}

TEST_F(RipTest, CapabilitiesOfAnotherAddressOrNoneAddTheMinusRifFlag) {
    struct row {
        // RIF counts in either case and at any place in the list, but only behind the sender's own
        // address. A missing line leaves capas empty, and in "capas RIF" the first word is no
        // address; both count as a mismatch.
        const char* capas_line;
        bool rif;
        const char* info;
    } rows[] = {
        {"capas 2:5020/7 rif\n", true, ""},
        {"capas 2:5020/7 ZIP  RIF \n", true, ""},
        {"capas 2:5020/7 ZIP\n", false, ""},
        {"capas 2:5020/8 RIF\n", false,
         "*** addr mismatch, capas invalidated: 2:5020/8 RIF (don't worry)\n"},
        {"", false, "*** addr mismatch, capas invalidated:  (don't worry)\n"},
        {"capas RIF\n", false, "*** addr mismatch, capas invalidated: RIF (don't worry)\n"},
    };
    for (const row& c : rows) {
        write_file(file("a.rip"),
                   "from 2:5020/7\ncreated 1/2/96 3:04:05\n"
                   "creator 2:5020/7\nad 2:5030/1\n" +
                       std::string(c.capas_line));
        capture();
        rip r;
        r.load(file("a.rip").c_str());
        std::string out = captured();
        EXPECT_EQ(has_flag(r.minus_flags, "RIF"), !c.rif) << c.capas_line;
        std::string expected = std::string(c.info);
        // The mismatch message comes first, then this warning. The row with ZIP alone has the
        // right address and gets the warning only.
        if (!c.rif) expected += "Warning: Rip is from non-RIF capable VASK, adding -RIF flag\n";
        EXPECT_EQ(out, expected) << c.capas_line;
    }
}

TEST_F(RipTest, LongLinesAreReadInPiecesOf199AndCrLfEndsALine) {
    std::string x250(250, 'x'), y398(398, 'y');
    write_file(file("a.rip"), rip_text("creator 2:5020/7\r\nad 2:5030/1\r\n" + x250 + "\n" + y398 +
                                       "\n\npath 2:5020/7 some text\r\n"));
    rip r;
    r.load(file("a.rip").c_str());
    EXPECT_EQ(r.ad, addr("2:5030/1"));
    // x250 gives pieces of 199 and 51, y398 gives 199, 199 and an empty rest, and the empty line
    // adds one: 2 + 3 + 1 = 6.
    ASSERT_EQ(r.extra_lines.size(), 6u);
    EXPECT_EQ(r.extra_lines[0], x250.substr(0, 199).c_str());
    EXPECT_EQ(r.extra_lines[1], x250.substr(199).c_str());
    EXPECT_EQ(r.extra_lines[2], y398.substr(0, 199).c_str());
    EXPECT_EQ(r.extra_lines[3], y398.substr(199).c_str());
    EXPECT_EQ(r.extra_lines[4], "");  // 398 is a multiple of 199
    EXPECT_EQ(r.extra_lines[5], "");  // the empty line itself
    // Only the first word of a path value is the address; "some text" is dropped.
    EXPECT_EQ(r.path, std::vector<addr>{addr("2:5020/7")});
}

TEST_F(RipTest, CreatedTimeCanBeSetAgedAndSeenByMatchesPatterns) {
    rip r;
    std::time_t t = 1700000000;
    r.set_created(t);
    r.age_by(3600);
    std::time_t back = 0;
    ASSERT_TRUE(r.created_time(back));
    EXPECT_EQ(back, t - 3600);

    // Aging again from the same time, by the same or another delay, and
    // from another time: each answer is its own, as link after link asks.
    for (long delay : {3600L, 3600L, 60L, 0L, 3600L}) {
        // age_by remembers its last start time, delay and result across all rips. The first round
        // repeats the aging of r above and is answered from that memory. Its second aging starts
        // at t - 3600 and replaces the entry, so the next 3600 from t has to be computed anew.
        // With delay 0 the second call starts from the same time again and hits the memory.
        rip again;
        again.set_created(t);
        again.age_by(delay);
        ASSERT_TRUE(again.created_time(back));
        EXPECT_EQ(back, t - delay) << delay;
        // Aging adds up: this call starts from the time already aged, hence twice the delay.
        again.age_by(delay);
        ASSERT_TRUE(again.created_time(back));
        EXPECT_EQ(back, t - 2 * delay) << delay;
    }

    r.seenby = {addr("2:5030/1"), addr("2:5020/*")};
    EXPECT_TRUE(r.seen_by(addr("2:5020/77")));
    // An entry without a point also covers the points of its node.
    EXPECT_TRUE(r.seen_by(addr("2:5030/1.4")));
    EXPECT_FALSE(r.seen_by(addr("2:5040/1")));
}

TEST_F(RipTest, HopCountsAreLeadingNumbersHeldToTheIntRange) {
    // 99999999999 fits a long long and is cut to INT_MAX by hop_count itself, while the twenty
    // nines are beyond even that type. 2147483647 is INT_MAX and passes unchanged.
    const std::pair<const char*, int> cases[] = {
        {"3", 3},
        {"7abc", 7},
        {" 4", 4},
        {"+5", 5},
        {"-2", 0},
        {"x", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
    };
    for (const auto& [text, hops] : cases) EXPECT_EQ(hop_count(text), hops) << text;
}

TEST_F(RipTest, TypeTableLookups) {
    capture();
    EXPECT_EQ(rip_type_name(RIP_RACK), "RACK");
    // NOP has no row in the type table, yet its name is given without an error. The way back
    // differs: reading "nop" gives the same value but prints one.
    EXPECT_EQ(rip_type_name(RIP_NOP), "NOP");
    EXPECT_EQ(captured(), "");
    capture();
    EXPECT_EQ(rip_type_name(99), "NOP");
    EXPECT_EQ(rip_type_value("nop"), RIP_NOP);
    EXPECT_EQ(captured(), "Error: Unknown RIP type value!\nError: Unknown RIP type: nop\n");
    EXPECT_EQ(rip_type_value("hAcK"), RIP_HACK);
}

TEST_F(RipTest, WriteFailuresThrow) {
    rip r;
    r.type = RIP_HI;
    // Writes to this device fail for lack of space, but a short RIP fits the stream's buffer, so
    // the failure shows only at the flush in save_to_file.
    FILE* full = port::open_stream("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    try {
        r.save_to_file(full);
        ADD_FAILURE();
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.where, "rip::save_to_file");
        EXPECT_EQ(e.what, "Error saving RIP");
    }
    // The exception leaves the stream open, so it is closed here.
    std::fclose(full);
    try {
        // The directory does not exist, so opening the new file fails and nothing is written.
        r.save_to_dir(file("no/such/dir").c_str());
        ADD_FAILURE();
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(e.where, "rip::save_to_dir");
        EXPECT_EQ(e.what, "can't create file");
    }
}

}  // namespace
