/*
 * Checks how a route base is read from and written to its files in a home directory. The tests put
 * file texts there, call load, add or save, and then compare the resulting files byte for byte,
 * the routes as rendered lines, or the exception and its fields. The path runs both ways: text is
 * parsed into routes by load and add, and save renders the routes back to text through the
 * temporary file. The fixture supplies the directory and the captured output, so the tests share
 * file names but build their own base objects.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/files.h"
#include "store/base.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

class BaseFileTest : public HomeTest {
protected:
    // Renders the live routes in order as base lines, so two bases can be compared as plain text,
    // stamps and flags included.
    std::vector<std::string> lines_of(const base& b) {
        std::vector<std::string> out;
        b.foreach([&](const route& r) { out.push_back(route_line(r).c_str()); });
        return out;
    }
    std::string base_path(const char* suffix = "") {
        return file(std::string("RIP_Base") + suffix);
    }
};

// These lines must stay exactly as saving writes them (full addresses, single blanks, all three
// flag words even when empty), because tests compare them with saved files byte for byte. Their
// stamps also have to lie in the past, or parsing would refuse them.
const char* const good_lines[] = {
    "2:5030/*.0@fidonet 2:5020/7.0@fidonet 1/0/0 2:3:4 3 1700000000 +A,B -NA !",
    "2:5020/52.0@fidonet 2:5020/8.0@fidonet 0/0/0 0:5:12 1 100 + -RIF !X",
    "*:*/*.0@* 2:5020/9.0@fidonet 0/0/0 0:0:0 9 5 + - !",
};

TEST_F(BaseFileTest, SavedBaseLoadsBackInOrderWithItsStamps) {
    base b;
    for (const char* line : good_lines) b.add(line);
    b.save();
    std::string expected;
    for (const char* line : good_lines) expected += std::string(line) + "\n";
    EXPECT_EQ(read_file(base_path()), expected);
    // The last step of a save renames the temporary file to the base, so a leftover would mean
    // that step did not happen.
    EXPECT_FALSE(port::exists(base_path(".Tmp")));

    base back;
    EXPECT_FALSE(back.loaded());
    back.load();
    EXPECT_TRUE(back.loaded());
    EXPECT_EQ(lines_of(back), lines_of(b));
    EXPECT_EQ(lines_of(back),
              std::vector<std::string>(std::begin(good_lines), std::end(good_lines)));
    // A stamp of 100 can only come from the line itself; a route stamped at loading would carry
    // the current time.
    EXPECT_EQ(back.at(1).stamp, 100);
}

TEST_F(BaseFileTest, LineWithoutStampIsStampedNowAndHasNoFlags) {
    base b;
    // Taken before the add, so the route's stamp may be slightly later; the tolerance of 2 seconds
    // below allows for that.
    std::time_t now = std::time(nullptr);
    b.add("2:5030/1 2:5020/7 0/0/0 0:1:0 2");
    ASSERT_EQ(b.size(), 1u);
    const route& r = b.at(0);
    EXPECT_EQ(r.hops, 2);
    EXPECT_NEAR(r.stamp, now, 2);
    EXPECT_EQ(r.transit.minutes, 1);
    EXPECT_TRUE(r.plus_flags.empty() && r.minus_flags.empty() && r.not_flags.empty());
}

TEST_F(BaseFileTest, BadLinesAreReportedWithTheirPlaceAndTheOthersLoad) {
    // With only three words the line fails for want of a time word, before its first word is read
    // as an address. The report escapes the control byte and cuts the text after 80 characters: 4
    // from the escape sequence and 76 of the 200 letters.
    const std::string long_line = "\x1b[2J" + std::string(200, 'y') + " 2:5020/7 0/0/0";
    const std::string loaded =
        "; comment\n"
        "\n"
        "   \t \n"
        "2:5030/1 2:5020/7 0/0/0 0:1:0\n"
        "2:5030/2 2:5020/7 1/2 0:1:0 2 100 + - !\n"
        "2:5030/3 2:5020/7 0/0/0 0:1 2 100 + - !\n"
        "2:x/4 2:5020/7 0/0/0 0:1:0 2 100 + - !\n"
        "  2:5030/5 2:5020/7 0/0/0 0:1:0 2 100 +A - !\r\n" +
        long_line +
        "\n"
        "2:5030/8 2:5020/7 0/0/0 0:1:0 2" +
        std::string(1, '\0') +
        " 100 + - !\n"
        "2:5030/6 2:5020/7 0/0/0 0:1:0 2 200 + - !";
    write_file(base_path(), loaded);
    base b;
    capture();
    b.load();
    const std::string at = " at " + base_path() + ":";
    // The number after the path counts physical lines, so the comment and the two blank lines at
    // the top take 1 to 3 although they are not reported.
    EXPECT_EQ(captured(),
              "Error: base::add: Base format incorrect (2:5030/1 2:5020/7 0/0/0 0:1:0" + at +
                  "4)\n"
                  "Error: base::add: Base date format incorrect "
                  "(2:5030/2 2:5020/7 1/2 0:1:0 2 100 + - !" +
                  at +
                  "5)\n"
                  "Error: base::add: Base time format incorrect "
                  "(2:5030/3 2:5020/7 0/0/0 0:1 2 100 + - !" +
                  at +
                  "6)\n"
                  "Error: aatoi: Invalid argument (Non-digit in number x" +
                  at +
                  "7)\n"
                  "Error: base::add: Base format incorrect (\\x1b[2J" +
                  std::string(76, 'y') + "..." + at +
                  "9)\n"
                  "Error: text_file: NUL character in line (2:5030/8 2:5020/7 0/0/0 0:1:0 2" +
                  at +
                  "10)\n"
                  "Warning: Lines of " +
                  base_path() + " could not be read; the file is kept as " + base_path() +
                  ".Bad\n");
    // The survivors show that leading blanks, a CR before the line end and a last line without a
    // line end do not make a line unreadable.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b.at(0).dest, addr("2:5030/5"));
    EXPECT_EQ(b.at(0).plus_flags.count("A"), 1u);
    EXPECT_EQ(b.at(1).stamp, 200);
    // The saves of the run rotate the generations; the unreadable lines stay.
    b.save();
    // The first save moves the loaded file to .Old and the second deletes that .Old, so after both
    // only .Bad still holds the unreadable lines.
    b.save();
    EXPECT_EQ(read_file(base_path() + ".Bad"), loaded);
}

// A transit word is read up to its blank: the numbers after it never
// complete it.
TEST_F(BaseFileTest, TransitWordsEndAtTheirBlank) {
    // In the first line the date word is "1/2/"; the 3 after the blank must not be taken as its
    // year. The second line does the same with the seconds.
    write_file(base_path(),
               "2:5030/9 2:5020/7 1/2/ 3 0:1:0 2 100 + - !\n"
               "2:5030/10 2:5020/7 0/0/0 0:1: 5 2 100 + - !\n"
               "2:5030/11 2:5020/7 0/0/0 0:1:0 7\n");
    base b;
    capture();
    b.load();
    const std::string out = captured();
    EXPECT_NE(out.find("Base date format incorrect (2:5030/9 "), std::string::npos) << out;
    EXPECT_NE(out.find("Base time format incorrect (2:5030/10 "), std::string::npos) << out;
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b.at(0).hops, 7);
}

// A number that does not fit its field makes the line malformed: a stamp
// must be a time already passed (a day of leeway), transit fields ints.
TEST_F(BaseFileTest, NumbersOutOfRangeAreMalformedLines) {
    const std::string head = "2:5030/1 2:5020/7 ";
    long long now = std::time(nullptr);
    // Two days ahead is one day beyond the 86400 seconds of leeway.
    const std::string day_after_tomorrow = std::to_string(now + 2 * 86400);
    // The transit values sit just outside an int, or would wrap to a plausible one: 4294967296 cut
    // to 32 bits would be 0 days. The first stamp is the smallest 64-bit value, which can be read
    // but is below 0, while the second does not fit 64 bits.
    const std::pair<std::string, const char*> refused[] = {
        {"0/0/0 0:1:0 2 -9223372036854775808 + - !", "Base stamp format incorrect"},
        {"0/0/0 0:1:0 2 99999999999999999999 + - !", "Base stamp format incorrect"},
        {"0/0/0 0:1:0 2 -1 + - !", "Base stamp format incorrect"},
        {"0/0/0 0:1:0 2 " + day_after_tomorrow + " + - !", "Base stamp format incorrect"},
        {"0/0/0 0:1:0 2 soon + - !", "Base stamp format incorrect"},
        {"4294967296/0/0 0:1:0 2 100 + - !", "Base date format incorrect"},
        {"0/0/-2147483649 0:1:0 2 100 + - !", "Base date format incorrect"},
        {"0/0/0 0:2147483648:0 2 100 + - !", "Base time format incorrect"},
    };
    base b;
    for (const auto& c : refused) {
        try {
            b.add((head + c.first).c_str());
            ADD_FAILURE() << c.first;
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.where.c_str(), "base::add") << c.first;
            EXPECT_STREQ(e.what.c_str(), c.second) << c.first;
        }
    }
    // Parsing finishes before anything is appended, so a refused line leaves no partial route
    // behind.
    EXPECT_EQ(b.size(), 0u);
    // The limits themselves are accepted: both ends of the int range, a negative day count and
    // stamp 0.
    b.add((head + "-1/2147483647/-2147483648 0:1:0 2 0 + - !").c_str());
    // One hour ahead falls within the leeway, and the stamp is kept as given, not pulled back to
    // now.
    b.add((head + "0/0/0 0:1:0 2 " + std::to_string(now + 3600) + " + - !").c_str());
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b.at(0).stamp, 0);
    EXPECT_EQ(b.at(0).transit.months, 2147483647);
    EXPECT_EQ(b.at(0).transit.years, -2147483648LL);
    EXPECT_EQ(b.at(1).stamp, now + 3600);
}

// Only a file exactly as saving writes it counts as unchanged: any other
// form is written anew, so that its routes keep a stamp and time out.
TEST_F(BaseFileTest, ABaseNotInItsSavedFormCountsAsChanged) {
    const std::string saved = std::string(good_lines[0]) + "\n" + good_lines[1] + "\n";
    // A line is compared with its route rendered again, so "01" hops comes back as "1" and the
    // lengths differ. The empty file counts as unchanged because a base without routes saves as
    // exactly that.
    const struct {
        const char* what;
        std::string file;
        bool changed;
    } cases[] = {
        {"saved form", saved, false},
        {"empty file", "", false},
        {"comment", "; mine\n" + saved, true},
        {"blank line", saved + "\n", true},
        {"leading blank", " " + saved, true},
        {"CR LF", std::string(good_lines[0]) + "\r\n", true},
        {"no last line end", good_lines[0], true},
        {"two blanks",
         "2:5030/*.0@fidonet  2:5020/7.0@fidonet 1/0/0 2:3:4 3 1700000000 +A,B -NA !\n", true},
        {"trailing blank", std::string(good_lines[0]) + " \n", true},
        {"short address", "2:5030/1 2:5020/7.0@fidonet 0/0/0 0:0:0 1 5 + - !\n", true},
        {"no stamp", "2:5030/1.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:0:0 1\n", true},
        {"no flags", "2:5030/1.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:0:0 1 5\n", true},
        {"leading zero", "2:5030/1.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:0:0 01 5 + - !\n", true},
    };
    for (const auto& c : cases) {
        write_file(base_path(), c.file);
        base b;
        b.load();
        EXPECT_EQ(b.changed(), c.changed) << c.what;
    }
}

TEST_F(BaseFileTest, TemporaryFileIsLoadedWhenTheBaseIsMissing) {
    write_file(base_path(".Tmp"), std::string(good_lines[0]) + "\n");
    base b;
    b.load();
    ASSERT_EQ(b.size(), 1u);
    // Saving first deletes the .Tmp it was loaded from, which loses nothing because the route is
    // already in memory.
    b.save();
    EXPECT_EQ(read_file(base_path()), std::string(good_lines[0]) + "\n");
    EXPECT_FALSE(port::exists(base_path(".Tmp")));
}

TEST_F(BaseFileTest, NoBaseShiftsTheBackupGenerations) {
    write_file(base_path(".Old"), "old\n");
    write_file(base_path(".S0"), "s0\n");
    write_file(base_path(".S1"), "s1\n");
    base b;
    try {
        b.load();
        ADD_FAILURE();
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.where, "base::load()");
        EXPECT_EQ(e.what, "Can't open base");
        // The extra field carries the error number as text, here from the attempt on .Tmp, the
        // last one made.
        EXPECT_EQ(e.extra, std::to_string(ENOENT).c_str());
    }
    // The flag is set before any file is opened, so a failed load counts too and the base is still
    // written at the end of the run.
    EXPECT_TRUE(b.loaded());
    EXPECT_FALSE(port::exists(base_path(".Old")));
    // The shift starts at the oldest generation because its renames do not replace an existing
    // file; in the other order .Old would find .S0 still occupied.
    EXPECT_EQ(read_file(base_path(".S0")), "old\n");
    EXPECT_EQ(read_file(base_path(".S1")), "s0\n");
    EXPECT_EQ(read_file(base_path(".S2")), "s1\n");
}

TEST_F(BaseFileTest, EachSaveKeepsThePreviousBaseAsOld) {
    base b;
    b.save();
    // With no earlier base the rename to .Old fails quietly, and a base without routes still gets
    // its file.
    EXPECT_EQ(read_file(base_path()), "");
    b.add(good_lines[0]);
    b.save();
    b.add(good_lines[1]);
    b.save();
    EXPECT_EQ(read_file(base_path(".Old")), std::string(good_lines[0]) + "\n");
    EXPECT_EQ(read_file(base_path()), std::string(good_lines[0]) + "\n" + good_lines[1] + "\n");
}

TEST_F(BaseFileTest, SaveFailuresNameTheirStep) {
    base b;
    b.add(good_lines[0]);
    // A directory that does not exist makes the first step fail, the creation of the temporary
    // file.
    cfg.DIR = file("missing").c_str();
    try {
        b.save();
        ADD_FAILURE();
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.where, "base::save");
        EXPECT_EQ(e.what, "Can't create base");
    }
    // A base that cannot be moved aside or deleted: the new one stays in .Tmp.
    cfg.DIR = home.path().c_str();
    ASSERT_EQ(port::make_dir(base_path()), 0);
    ASSERT_EQ(port::make_dir(base_path(".Old")), 0);
    // The file inside keeps the .Old directory from being deleted, so RIP_Base cannot move there
    // and still occupies its name at the last rename, which gives EEXIST.
    write_file(base_path(".Old/keep"), "x");
    try {
        b.save();
        ADD_FAILURE();
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(e.where, "base::save");
        EXPECT_EQ(e.what, ("Can't rename " + base_path(".Tmp") + " to " + base_path()).c_str());
        EXPECT_EQ(e.extra, std::to_string(EEXIST).c_str());
    }
    // The new base was written out and closed before the renames began, so it is complete in .Tmp
    // despite the failure.
    EXPECT_EQ(read_file(base_path(".Tmp")), std::string(good_lines[0]) + "\n");
}

}  // namespace
