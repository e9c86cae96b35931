/*
 * Checks the parsing, text form, ordering and pattern matching of addresses, mostly with tables
 * that pair an input with its expected text or result. Results depend on two globals, main_address
 * and own_addresses: parsing and even copying an address fill an empty domain and a zero zone or
 * net from the main address. The fixture therefore saves both globals before a test and puts them
 * back afterwards. A test that relies on defaults first resets main_address or calls set_main, and
 * only then builds its addresses.
 */
#include "addr/addr.h"

#include <gtest/gtest.h>

#include "text/exceptions.h"

namespace {

// Sets the main and own addresses for one test and restores them after.
class AddrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Assignment also runs fill_defaults, so a main address whose domain is still empty is
        // saved, and later restored, with the domain "fidonet".
        saved_main = main_address;
        saved_own = own_addresses;
    }
    void TearDown() override {
        // The main address goes back first: copying the saved own addresses fills their zero zones
        // and nets from it, and would otherwise take them from the test's address.
        main_address = saved_main;
        own_addresses = saved_own;
    }
    void set_main(const char* text) {
        // Cleared first so that parts left out of text don't come from the previous main address.
        // After this step zone and net are 0 and the domain is "fidonet".
        main_address = addr();
        main_address = addr(text);
        own_addresses = {main_address};
    }
    addr saved_main;
    std::vector<addr> saved_own;
};

struct text_case {
    const char* input;
    // The expected text form, or in the error tests the expected extra text of the exception.
    const char* text;
};

TEST_F(AddrTest, TextFormsWithoutMainAddress) {
    main_address = addr();
    const text_case cases[] = {
        {"2:5020/1", "2:5020/1.0@fidonet"},
        {"2:5020/*", "2:5020/*.0@fidonet"},
        {"2:5020/1.7@othernet", "2:5020/1.7@othernet"},
        {"othernet#2:5020/1", "2:5020/1.0@othernet"},
        {"*:*/*.*@*", "*:*/*.*@*"},
        {"2:5020/1abc", "2:5020/1.0@fidonet"},
        {"5020/1", "0:5020/1.0@fidonet"},
        {".5", "0:0/0.5@fidonet"},
    };
    // With no main zone, "5020/1" keeps zone 0. "1abc" gives node 1 because aatoi reads only the
    // leading digits, and ".5" is accepted since a point alone is enough.
    for (const auto& c : cases) EXPECT_STREQ(addr(c.input).to_string().c_str(), c.text) << c.input;
}

TEST_F(AddrTest, DefaultsComeFromMainAddress) {
    set_main("2:5020/100@fidonet.org");
    const text_case cases[] = {
        {"5020/1", "2:5020/1.0@fidonet.org"},
        {"1", "2:5020/1.0@fidonet.org"},
        {"0:0/7", "2:5020/7.0@fidonet.org"},
        {"3:1/2@z", "3:1/2.0@z"},
    };
    // An explicit zero counts as left out: "0:0/7" becomes 2:5020/7. Node and point have no such
    // default and stay 0.
    for (const auto& c : cases) EXPECT_STREQ(addr(c.input).to_string().c_str(), c.text) << c.input;
}

// The full form is read in place; its edges must give what the general
// parser gives.
TEST_F(AddrTest, FullFormsReadInPlace) {
    set_main("2:5020/100@fidonet.org");
    const text_case cases[] = {
        {"0:0/7.0@FidoNet", "2:5020/7.0@FidoNet"},
        {"1:2/3.4@", "1:2/3.4@fidonet.org"},
        {"1:2/3.4@dom\t", "1:2/3.4@dom"},
        {"1:2/3.4@dom \r\n", "1:2/3.4@dom"},
        {"01:002/0003.00004@\xe9t\xe9", "1:2/3.4@\xe9t\xe9"},
        {"1:2/3.4@a.b.c", "1:2/3.4@a.b.c"},
        {"1:2/3.*@d", "1:2/3.*@d"},
    };
    // An empty domain, trailing blanks or a '*' make read_plain give up, so those inputs reach the
    // general parser. The others are read in place, including the \xe9 bytes, which pass as domain
    // characters because they are compared unsigned.
    for (const auto& c : cases) {
        EXPECT_STREQ(addr(c.input).to_string().c_str(), c.text) << c.input;
        EXPECT_STREQ(read_address(c.input).to_string().c_str(), c.text) << c.input;
    }
    for (const char* text : {"1:2/3.4@a b", "1:2/3.4@a\x7f", "1:2/3.70000@d", "1:2/3.4@a:b"}) {
        testing::internal::CaptureStderr();
        EXPECT_THROW(read_address(text), Ex_Arg) << text;
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(AddrTest, ParseErrorsCarryTheirExtraText) {
    main_address = addr();
    const text_case cases[] = {
        {"2:5020/", "Domain/zone/net without node number: 2:5020/"},
        {"", "Invalid address "},
        {"2:x/1", "Non-digit in number x"},
        {"2:5020/1.", "Non-digit in number "},
    };
    // "2:5020/" has a zone and net but no node, while "" has no part at all, hence the different
    // messages. In "2:5020/1." the empty point reaches aatoi, so the number named in the text is
    // empty.
    for (const auto& c : cases) {
        try {
            addr a{string(c.input)};
            ADD_FAILURE() << "no exception for " << c.input;
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.extra.c_str(), c.text) << c.input;
            EXPECT_STREQ(e.what.c_str(), "Invalid argument");
        }
    }
}

// Every part is 0..65535 or '*'; a larger number is refused, never wrapped
// (4294967295 must not become the wildcard, 4294967297 not node 1).
TEST_F(AddrTest, PartsOutsideTheirRangeAreRefused) {
    main_address = addr();
    const text_case accepted[] = {
        {"65535:65535/65535.65535", "65535:65535/65535.65535@fidonet"},
        {"0:1/0", "0:1/0.0@fidonet"},
        {"2:5020/000000000000000000007", "2:5020/7.0@fidonet"},
        {"2:*/*.*", "2:*/*.*@fidonet"},
    };
    // The limit applies to the value, not the digit count, so a long run of leading zeros is fine.
    for (const auto& c : accepted)
        EXPECT_STREQ(addr(c.input).to_string().c_str(), c.text) << c.input;
    const text_case refused[] = {
        {"2:5020/65536", "Number out of range in 65536"},
        {"2:5020/99999999999999999999", "Number out of range in 99999999999999999999"},
        {"2:5020/4294967295", "Number out of range in 4294967295"},
        {"2:5020/4294967297", "Number out of range in 4294967297"},
        {"99999999999:1/1", "Number out of range in 99999999999"},
        {"2:65536/1", "Number out of range in 65536"},
        {"2:5020/1.65536", "Number out of range in 65536"},
        {"2:5020/1.99999999999999999999999@fidonet",
         "Number out of range in 99999999999999999999999"},
        {"2:5020/-1", "Non-digit in number -1"},
        {"-1:5020/1", "Non-digit in number -1"},
    };
    // The extra text names only the offending part, not the whole address. "-1" fails at its sign,
    // so the internal wildcard value can only be written as '*'.
    for (const auto& c : refused) {
        try {
            addr a{string(c.input)};
            ADD_FAILURE() << "no exception for " << c.input;
        } catch (const Ex_Arg& e) {
            EXPECT_STREQ(e.where.c_str(), "aatoi") << c.input;
            EXPECT_STREQ(e.what.c_str(), "Invalid argument") << c.input;
            EXPECT_STREQ(e.extra.c_str(), c.text) << c.input;
        }
    }
}

TEST_F(AddrTest, SecondDomainWinsAndIsReported) {
    main_address = addr();
    testing::internal::CaptureStderr();
    // The '#' domain is read first and then overwritten by the '@' one; the clash is printed but
    // doesn't throw.
    addr a("one#2:5020/1@two");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(a.domain.c_str(), "two");
    EXPECT_NE(err.find("More than one domain in address one#2:5020/1@two"), std::string::npos);
}

// Found by fuzzing: "1:2/3#4@a#4@b" kept the domain "a#4@b", whose text
// form parsed back as another address. A domain holding a separator of the
// address parts is refused.
TEST_F(AddrTest, DomainsHoldingSeparatorsAreRefused) {
    for (const char* text : {"1:2/3#4@a#4@b", "2:5020/1@a@b", "2:5020/1@a:b", "2:5020/1@a/b"}) {
        // The first input also has two domains, so it prints an error before it throws; the
        // capture keeps that out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_THROW(addr(string(text)), Ex_Arg) << text;
        testing::internal::GetCapturedStderr();
    }
    addr ok(string("2:5020/1@fidonet.org"));
    EXPECT_EQ(addr(ok.to_string()), ok);
}

TEST_F(AddrTest, DomainEqualityAndOrder) {
    EXPECT_TRUE(domain_name("fidonet") == domain_name("FidoNet"));
    EXPECT_TRUE(domain_name("fidonet") == domain_name("fidonet.org"));
    // Equality is not transitive: both names equal "fidonet", which has no rest, yet they differ
    // from each other.
    EXPECT_FALSE(domain_name("fidonet.org") == domain_name("fidonet.net"));
    EXPECT_TRUE(domain_name("a.z") < domain_name("b.a"));
    EXPECT_FALSE(domain_name("b.a") < domain_name("a.z"));
    EXPECT_FALSE(domain_name("fidonet") < domain_name("FIDONET"));
}

TEST_F(AddrTest, OrderIsDomainThenNumbersWithWildcardsFirst) {
    set_main("2:5020/1@fidonet");
    EXPECT_TRUE(addr("2:5020/1@a") < addr("1:1/1@b"));
    // The wildcard is stored as -1 and so sorts before node 0.
    EXPECT_TRUE(addr("2:5020/*") < addr("2:5020/0"));
    EXPECT_TRUE(addr("2:5020/1") < addr("2:5020/1.1"));
    EXPECT_FALSE(addr("2:5020/1") < addr("2:5020/1"));
    EXPECT_TRUE(addr("2:5020/1@FIDONET") == addr("2:5020/1@fidonet.org"));
}

TEST_F(AddrTest, PatternMatching) {
    set_main("2:5020/1@fidonet");
    struct {
        const char* pattern;
        const char* a;
        bool result;
    } cases[] = {
        {"2:5020/1", "2:5020/1.7", true},
        {"2:5020/1.3", "2:5020/1.7", false},
        {"2:5020/1.*", "2:5020/1.7", true},
        {"2:5020/*", "2:5020/99", true},
        {"2:*/*", "2:5021/99", true},
        {"2:5020/*", "2:5021/99", false},
        {"2:5020/1@*", "2:5020/1@othernet", true},
        {"2:5020/1@othernet", "2:5020/1@fidonet", false},
        {"2:5020/1@fidonet", "2:5020/1@fidonet.org", true},
    };
    // The order of arguments matters: a pattern without a point has point 0 and matches point 7,
    // but pattern point 3 doesn't.
    for (const auto& c : cases)
        EXPECT_EQ(matches(addr(c.pattern), addr(c.a)), c.result) << c.pattern << " " << c.a;
}

TEST_F(AddrTest, WildnessAndFits) {
    set_main("2:5020/1@fidonet");
    EXPECT_EQ(wildness("point"), 1);
    EXPECT_EQ(wildness("Domain"), 5);
    EXPECT_THROW(wildness("host"), Ex_Arg);
    EXPECT_TRUE(fits(0, addr("2:5020/1")));
    EXPECT_TRUE(fits(1, addr("2:5020/1")));
    EXPECT_TRUE(fits(1, addr("2:5020/1.*")));
    EXPECT_FALSE(fits(1, addr("2:5020/1.3")));
    EXPECT_TRUE(fits(3, addr("2:*/*")));
    // Level 3 needs net, node and point all open; here the net is 5020.
    EXPECT_FALSE(fits(3, addr("2:5020/*")));
    // The omitted domain is filled with "fidonet" from the main address, so level 5 fails although
    // all the numbers are wild.
    EXPECT_FALSE(fits(5, addr("*:*/*.*")));
    EXPECT_TRUE(fits(5, addr("*:*/*.*@*")));
}

TEST_F(AddrTest, OwnAddresses) {
    set_main("2:5020/1@fidonet");
    own_addresses.push_back(addr("2:5020/2"));
    // Own addresses serve as the patterns, so a point of 2:5020/1 counts as ours.
    EXPECT_TRUE(our_aka_matches(addr("2:5020/1.4")));
    EXPECT_TRUE(our_aka_matches(addr("2:5020/2")));
    EXPECT_FALSE(our_aka_matches(addr("2:5020/3")));
    own_addresses.clear();
    // An empty list throws instead of answering false.
    EXPECT_THROW(our_aka_matches(addr("2:5020/3")), Ex_Arg);
}

}  // namespace
