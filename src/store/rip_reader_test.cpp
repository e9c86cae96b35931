// Reading a RIP from outside: the limits on its size and lines, and errors
// that name the file and the line.
#include <gtest/gtest.h>

#include <string>

#include "port/files.h"
#include "store/rip.h"
#include "testing/home_fixture.h"

namespace {

using home_testing::HomeTest;
using home_testing::read_file;
using home_testing::write_file;

using RipReaderTest = HomeTest;

// An AD RIP of seven lines from 2:5020/7, then more lines.
std::string ad_rip(const std::string& more) {
    return "type AD\nfrom 2:5020/7\ncapas 2:5020/7 RIF\nto 2:5020/1\ncreated 1/2/96 3:04:05\n"
           "creator 2:5020/7\nad 2:5030/1\n" +
           more;
}

std::string path_lines(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += "path 2:5020/" + std::to_string(i + 1) + "\n";
    return lines;
}

// The failure of rip::load on a file holding text: its what, or "" when
// the RIP loads; the file must be left as it was.
std::string refusal(const std::string& name, const std::string& text, rip& r) {
    write_file(name, text);
    std::string what;
    try {
        r.load(name.c_str());
    } catch (const General_Ex& e) {
        what = e.what.c_str();
        EXPECT_EQ(std::string(e.extra.c_str()), name);
    }
    EXPECT_EQ(read_file(name), text) << "the file is kept unchanged";
    return what;
}

TEST_F(RipReaderTest, OversizedOrOverlongRipsAreRefused) {
    const std::string name = file("rip00001.rip");
    const struct {
        const char* label;
        std::string text;
        const char* what;
    } cases[] = {
        {"a thousand lines", ad_rip(path_lines(993)), ""},
        {"one line more", ad_rip(path_lines(994)), "RIP has too many lines"},
        {"line ends only", std::string(100000, '\n'), "RIP has too many lines"},
        {"carriage returns only, read as pieces of one line", std::string(200000, '\r'),
         "RIP has too many lines"},
        {"1 MiB of line ends, read up to the line too many", std::string(1024 * 1024, '\n'),
         "RIP has too many lines"},
        {"one byte over 1 MiB, refused unread", std::string(1024 * 1024 + 1, '\n'),
         "RIP too large"},
        {"two MiB", ad_rip(std::string(2 * 1024 * 1024, ';')), "RIP too large"},
    };
    for (const auto& c : cases) {
        rip r;
        capture();
        EXPECT_EQ(refusal(name, c.text, r), c.what) << c.label;
        captured();
        if (!*c.what) {
            EXPECT_EQ(r.ad, addr("2:5030/1")) << c.label;
        }
    }
}

TEST_F(RipReaderTest, ALineErrorNamesTheFileAndTheLine) {
    const std::string name = file("rip00001.rip");
    // The pieces of a long line belong to one line of the file.
    write_file(name, ad_rip("X-Long " + std::string(500, 'x') + "\nseenby 2:x/1\n"));
    rip r;
    try {
        r.load(name.c_str());
        FAIL() << "no exception";
    } catch (const Ex_Arg& e) {
        const std::string extra = e.extra.c_str();
        EXPECT_EQ(extra.substr(extra.find(" at ")), " at " + name + ":9") << extra;
    }
}

}  // namespace
