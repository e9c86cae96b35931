// Rule decisions: the last matching rule decides, OUT/IN rules read the
// RIP's AD field with wildness on top, HOLD rules take the destination as
// the pattern.
#include <gtest/gtest.h>

#include "links/deliver.h"
#include "links/rules.h"
#include "testing/home_fixture.h"

namespace {

// Builds rules and ADs from short texts and puts them to decide(), admits() and held(). A leading
// '-' makes a refusing rule; a '+' or no sign makes an including one, so HOLD words can stand
// plain. The HOLD test fills the global hold_rules, which held() is expected to consult.
restriction rule(const char* text) {
    bool include = text[0] != '-';
    if (text[0] == '-' || text[0] == '+') ++text;
    return restriction{include, addr(string(text))};
}

rip ad_rip(const char* ad) {
    rip r;
    r.type = RIP_AD;
    r.ad = addr(string(ad));
    return r;
}

class RulesTest : public home_testing::HomeTest {};

// 2:5020/100 matches the first two rules and the later '+' wins over a default of false; 2:5030/1
// matches none and keeps its default.
TEST_F(RulesTest, DecideTakesTheLastMatchingRuleOrTheDefault) {
    restriction_list none;
    EXPECT_TRUE(none.decide(addr(string("2:5020/100")), true));
    EXPECT_FALSE(none.decide(addr(string("2:5020/100")), false));

    restriction_list list{{rule("-2:5020/100"), rule("+2:5020/100"), rule("-1:1/1")}};
    EXPECT_TRUE(list.decide(addr(string("2:5020/100")), false));
    EXPECT_TRUE(list.decide(addr(string("2:5030/1")), true));
    EXPECT_FALSE(list.decide(addr(string("1:1/1")), true));
}

TEST_F(RulesTest, OutRuleRefusesTheWiderPatternsAndAdmitsANode) {
    direction_rules out;
    out.rules.rules = {rule("-2:5020/*")};
    EXPECT_FALSE(out.admits(ad_rip("2:5020/*")));
    EXPECT_FALSE(out.admits(ad_rip("2:*")));
    EXPECT_TRUE(out.admits(ad_rip("2:5020/7")));
}

TEST_F(RulesTest, WildnessIsRequiredOfAdmittedAdsOnly) {
    direction_rules out;
    out.wild_level = wildness("NET");
    EXPECT_TRUE(out.admits(ad_rip("2:*/*")));
    EXPECT_FALSE(out.admits(ad_rip("2:5020/*")));
    out.rules.rules = {rule("-2:*/*")};
    EXPECT_FALSE(out.admits(ad_rip("2:*/*")));
}

TEST_F(RulesTest, HoldRulesMatchWithTheDestinationAsPattern) {
    struct hold_case {
        const char* rules;
        const char* to;
        bool held;
    } cases[] = {
        {"2:5020/100", "2:5020/100", true},
        {"2:5020/100", "2:5020/100.1", false},
        {"2:5020/100.1", "2:5020/100", true},
        {"2:5020/*", "2:5020/100", false},
        {"", "2:5020/100", false},
        {"2:5020/100 -2:5020/100", "2:5020/100", false},
        {"-2:5020/100 2:5020/100", "2:5020/100", true},
    };
    for (const hold_case& c : cases) {
        // The rules are global, so each case must drop those of the case before.
        hold_rules.clear();
        string rest = c.rules, word;
        while (!rest.empty()) {
            rest.parse(word, rest);
            hold_rules.push_back(rule(word.c_str()));
        }
        EXPECT_EQ(held(addr(string(c.to))), c.held) << c.rules << " / " << c.to;
    }
}

}  // namespace
