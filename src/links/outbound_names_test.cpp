// List names of the four outbound layouts, base-32 digits, domain labels.
#include <gtest/gtest.h>

#include "links/outbound_names.h"
#include "testing/home_fixture.h"

namespace {

// Checks the names as plain text: each test builds an address from a string, calls a layout
// function and compares the result with a literal path. The fixture sets fixed roots for the
// layouts, so the expected paths do not depend on the test directory, and the names under test are
// not opened or created. Both T-Mail layouts share one root, which leaves the box name as the
// difference between them.
class OutboundNamesTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        home_testing::HomeTest::SetUp();
        cfg.BINKOUTBOUND = "C:\\BINK";
        cfg.BINKOUTBOUNDDEFAULT = "OUTBOUND";
        cfg.HPFSOUTBOUND = "C:\\OUT";
        cfg.TMAILFILEBOXESFAT = "C:\\BOXES";
        cfg.TMAILFILEBOXESHPFS = "C:\\BOXES";
    }
};

struct name_case {
    const char* to;
    bool hold;
    const char* name;
};

TEST_F(OutboundNamesTest, BinkleyStyleNamesAreLowerCaseHex) {
    // Net 5020 is 139c in hex and node 100 is 0064, hence the recurring "139c0064". The rows vary
    // one thing at a time: flavour, point, zone, domain, and then the zone wrap at 4095. Another
    // domain gets a zone suffix even when the zone is 2, while "FidoNet.org" is expected to count
    // as the main domain.
    const name_case cases[] = {
        {"2:5020/100", false, "C:\\BINK/OUTBOUND/139c0064.dlo"},
        {"2:5020/100", true, "C:\\BINK/OUTBOUND/139c0064.hlo"},
        {"2:5020/100.5", false, "C:\\BINK/OUTBOUND/139c0064.pnt/00000005.dlo"},
        {"2:5020/100.26", true, "C:\\BINK/OUTBOUND/139c0064.pnt/0000001a.hlo"},
        {"1:1/1", false, "C:\\BINK/OUTBOUND.001/00010001.dlo"},
        {"10:1/1", false, "C:\\BINK/OUTBOUND.00a/00010001.dlo"},
        {"2:5020/100@othernet", false, "C:\\BINK/othernet.002/139c0064.dlo"},
        {"2:5020/100@OtherNet.org", false, "C:\\BINK/OtherNet.002/139c0064.dlo"},
        {"2:5020/100@FidoNet.org", false, "C:\\BINK/OUTBOUND/139c0064.dlo"},
        {"4095:1/1", false, "C:\\BINK/OUTBOUND.000/00010001.dlo"},
        {"4096:1/1", false, "C:\\BINK/OUTBOUND.001/00010001.dlo"},
    };
    for (const name_case& c : cases)
        EXPECT_EQ(std::string(bink_list(addr(string(c.to)), c.hold).name), c.name) << c.to;
}

TEST_F(OutboundNamesTest, BinkleyStyleDirectoriesAreCreatedOuterFirst) {
    outbound_list point = bink_list(addr(string("2:5020/100.5")), false);
    ASSERT_EQ(point.dirs.size(), 3u);
    EXPECT_EQ(std::string(point.dirs[0]), "C:\\BINK");
    EXPECT_EQ(std::string(point.dirs[1]), "C:\\BINK/OUTBOUND");
    EXPECT_EQ(std::string(point.dirs[2]), "C:\\BINK/OUTBOUND/139c0064.pnt");
    // Without a point the zone directory comes last, since no ".pnt" directory is added.
    EXPECT_EQ(bink_list(addr(string("1:1/1")), false).dirs.back(), string("C:\\BINK/OUTBOUND.001"));
}

TEST_F(OutboundNamesTest, LongNameAndTMailNames) {
    addr node(string("2:5020/100"));
    EXPECT_EQ(hpfs_list(node, false).name, string("C:\\OUT/fidonet.2.5020.100.0.DLO"));
    EXPECT_EQ(hpfs_list(addr(string("2:5020/100.7@othernet.org")), true).name,
              string("C:\\OUT/othernet.2.5020.100.7.HLO"));
    // Zone 2 gives "02", net 5020 "4SS" and node 100 "034", filling the eight characters before
    // the dot; point 0 gives the "00" after it.
    EXPECT_EQ(tmail_fat_list(node, false).name, string("C:\\BOXES/024SS034.00/TOBESENT.$$$"));
    EXPECT_EQ(tmail_fat_list(node, true).name, string("C:\\BOXES/024SS034.00H/TOBESENT.$$$"));
    EXPECT_EQ(tmail_fat_list(node, true).dirs.back(), string("C:\\BOXES/024SS034.00H"));
    EXPECT_EQ(tmail_fat_list(addr(string("1:1/1.5")), false).name,
              string("C:\\BOXES/01001001.05/TOBESENT.$$$"));
    EXPECT_EQ(tmail_hpfs_list(node, false).name, string("C:\\BOXES/2.5020.100.0/TOBESENT.$$$"));
    EXPECT_EQ(tmail_hpfs_list(node, true).name, string("C:\\BOXES/2.5020.100.0H/TOBESENT.$$$"));
}

// The cases cover zero, the carry from 31 to 32, the wrap at 32767, a dropped high digit (1025 is
// 32 * 32 + 1, so two digits show "01") and a request for five digits cut to three.
TEST_F(OutboundNamesTest, Base32Digits) {
    struct base32_case {
        int value, digits;
        const char* text;
    } cases[] = {
        {0, 2, "00"},      {31, 1, "V"},      {32, 2, "10"},     {5020, 3, "4SS"}, {100, 3, "034"},
        {32766, 3, "VVU"}, {32767, 3, "000"}, {32768, 3, "001"}, {1025, 2, "01"},  {5, 5, "005"},
    };
    for (const base32_case& c : cases) {
        // Starting from "x" shows that the digits are appended and the earlier text is kept.
        string text = "x";
        append_base32(text, c.value, c.digits);
        EXPECT_EQ(std::string(text), std::string("x") + c.text) << c.value << "/" << c.digits;
    }
}

TEST_F(OutboundNamesTest, DomainLabelIsTheTextBeforeTheFirstDot) {
    EXPECT_EQ(domain_label("fidonet"), string("fidonet"));
    EXPECT_EQ(domain_label("fidonet.org.ru"), string("fidonet"));
    EXPECT_EQ(domain_label(".org"), string(""));
}

}  // namespace
