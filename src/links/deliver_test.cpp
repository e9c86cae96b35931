// deliver: absolute names, every configured outbound, HOLD, the delivery
// command with every outside value quoted, and the failures that stop it.
#include <gtest/gtest.h>

#include "links/deliver.h"
#include "links/outbound.h"
#include "links/rules.h"
#include "port/files.h"
#include "testing/home_fixture.h"
#include "text/exceptions.h"

namespace {

// Runs each test with the scratch home as current directory, so that relative names given to
// deliver, and files a shell command creates by bare name, land where file() looks for them. The
// outbounds are off until a test sets them in cfg.
class DeliverTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        home_testing::HomeTest::SetUp();
        start_dir = port::current_dir();
        port::change_dir(dir());
    }
    // Goes back to the starting directory before the base class tears down, the reverse of SetUp.
    void TearDown() override {
        port::change_dir(start_dir);
        home_testing::HomeTest::TearDown();
    }
    // Turns on all four attachers. Binkley takes two settings, the outbound's root and the
    // directory name of the default outbound, and writes nothing unless both are set.
    void configure_all_outbounds() {
        cfg.BINKOUTBOUND = (dir() + "\\bink").c_str();  // '\' separates too
        cfg.BINKOUTBOUNDDEFAULT = "outbound";
        cfg.HPFSOUTBOUND = (dir() + "/hpfs").c_str();
        cfg.TMAILFILEBOXESFAT = (dir() + "/fat").c_str();
        cfg.TMAILFILEBOXESHPFS = (dir() + "/long").c_str();
    }
    std::string start_dir;
    const addr to{string("2:5020/100")};
};

TEST_F(DeliverTest, EveryConfiguredOutboundGetsOneLineWithTheAbsoluteName) {
    configure_all_outbounds();
    write("bundle.riz", "x");
    port::make_dir(file("bink"));
    port::make_dir(file("bink/outbound"));
    // A line from an earlier delivery, which must survive: the new line is appended after it. The
    // list's name is net and node in hex, 5020 = 0x139c and 100 = 0x0064.
    write("bink/outbound/139c0064.dlo", "^/earlier/file\n");
    // "sub" is not created here; the ".." is resolved in the name, and the lists get the plain
    // absolute path.
    deliver(to, "sub/../bundle.riz");
    const std::string line = "^" + file("bundle.riz") + "\n";
    EXPECT_EQ(read("bink/outbound/139c0064.dlo"), "^/earlier/file\n" + line);
    EXPECT_EQ(read("hpfs/fidonet.2.5020.100.0.DLO"), line);
    // The box name holds net and node in base 32: 5020 = 4*1024 + 28*32 + 28 gives 4SS, and 100 =
    // 3*32 + 4 gives 034.
    EXPECT_EQ(read("fat/024SS034.00/TOBESENT.$$$"), line);
    EXPECT_EQ(read("long/2.5020.100.0/TOBESENT.$$$"), line);
}

TEST_F(DeliverTest, HoldRulesChooseTheHeldFlavour) {
    configure_all_outbounds();
    // The address delivered to acts as the pattern, not the rule. 2:5020/100 takes in the rule's
    // point 1 and is held; point 2 doesn't match it, so held() falls back to false.
    hold_rules = {restriction{true, addr(string("2:5020/100.1"))}};
    deliver(to, file("a.riz").c_str());
    deliver(addr(string("2:5020/100.2")), file("b.riz").c_str());
    EXPECT_EQ(read("bink/outbound/139c0064.hlo"), "^" + file("a.riz") + "\n");
    // A point's list lies in a directory named after its node, under the point number in eight
    // digits.
    EXPECT_EQ(read("bink/outbound/139c0064.pnt/00000002.dlo"), "^" + file("b.riz") + "\n");
    EXPECT_EQ(read("fat/024SS034.00H/TOBESENT.$$$"), "^" + file("a.riz") + "\n");
    EXPECT_EQ(read("long/2.5020.100.0H/TOBESENT.$$$"), "^" + file("a.riz") + "\n");
}

TEST_F(DeliverTest, BinkleyNeedsBothTextsAndNothingIsWrittenWithoutOutbounds) {
    cfg.BINKOUTBOUND = (dir() + "/bink").c_str();
    // No "a.riz" is written here or in the tests below: deliver needs only a name it can make
    // absolute, not an existing file.
    deliver(to, file("a.riz").c_str());
    EXPECT_FALSE(port::exists(file("bink")));
}

TEST_F(DeliverTest, AFailingListStopsTheLaterOutboundsAndTheCommand) {
    configure_all_outbounds();
    cfg.DELIVERCOMMAND = ("touch " + dir() + "/ran").c_str();
    // A plain file under the directory's name makes creating the list fail, even for a user with
    // full rights.
    write("hpfs", "a file where the directory should be");
    try {
        deliver(to, file("a.riz").c_str());
        FAIL() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(string(e.where), string("HPFSAttach"));
        EXPECT_EQ(string(e.what), string("Can't create ?LO, left unattached"));
        EXPECT_EQ(std::string(e.extra), dir() + "/hpfs/fidonet.2.5020.100.0.DLO");
    }
    // Binkley comes before HPFS in deliver, and its line is not taken back when a later step
    // throws. The TMail boxes and the command come after HPFS, so they leave no trace.
    EXPECT_TRUE(port::exists(file("bink/outbound/139c0064.dlo")));
    EXPECT_FALSE(port::exists(file("fat")));
    EXPECT_FALSE(port::exists(file("ran")));
}

TEST_F(DeliverTest, TMailFailureNamesTheListAndTheFile) {
    cfg.TMAILFILEBOXESFAT = (dir() + "/fat").c_str();
    write("fat", "");
    try {
        deliver(to, file("a.riz").c_str());
        FAIL() << "no exception";
    } catch (const Ex_Fail& e) {
        EXPECT_EQ(string(e.where), string("TMailAttachFAT"));
        // Unlike the HPFS failure, the list's path is part of what, and extra tells which file was
        // left unattached.
        EXPECT_EQ(std::string(e.what),
                  "Can't create TOBESENT.$$$: " + dir() + "/fat/024SS034.00/TOBESENT.$$$");
        EXPECT_EQ(std::string(e.extra), "left unattached " + file("a.riz"));
    }
}

TEST_F(DeliverTest, CommandTemplateGetsQuotedNameAndAddress) {
    // "%%" becomes one percent sign, and "%x", which is no placeholder, stays as it is. The
    // address is filled in with its point and domain, here .0 and @fidonet.
    EXPECT_EQ(delivery_command("fileattach %0 %1, 100%% %x", "/o/a.riz", to),
              string("fileattach '/o/a.riz' '2:5020/100.0@fidonet', 100% %x"));
    EXPECT_EQ(delivery_command("plain", "/o/a.riz", to), string("plain"));
}

// The name and the address reach the command as two plain words, whatever
// the shell would make of them unquoted.
TEST_F(DeliverTest, HostileNameAndAddressNeverReachTheShellUnquoted) {
    // The name has a space, both kinds of quotes and three forms of command. Its single quotes
    // matter most, since they would end a word that was merely put between such quotes.
    const std::string hostile = "a b'$(touch PW1);`touch PW2`\";touch PW3;'.riz";
    write(hostile, "x");
    // printf repeats its format for each argument, so "args" gets one bracketed line per shell
    // word, and a value split in two would show as an extra line. The "%s" passes through the
    // template untouched.
    cfg.DELIVERCOMMAND = ("printf '[%s]\\n' %0 %9 > " + dir() + "/args").c_str();
    // Unquoted, ${IFS} would expand to blanks, so this address could run a command without
    // containing a space itself.
    addr odd(string("2:5020/100@fido$(touch${IFS}PW4)"));
    deliver(odd, hostile.c_str());
    EXPECT_EQ(read("args"), "[" + file(hostile) + "]\n[2:5020/100.0@fido$(touch${IFS}PW4)]\n");
    // A command that did run would have created its file in the current directory, which is where
    // file() looks.
    for (const char* planted : {"PW1", "PW2", "PW3", "PW4"})
        EXPECT_FALSE(port::exists(file(planted))) << planted;
}

TEST_F(DeliverTest, FailingCommandThrowsWithTheCommandLine) {
    // The shell's exit status 3 is above zero, so it is reported as a plain number in extra; only
    // a negative status goes by errno.
    cfg.DELIVERCOMMAND = "exit 3";
    try {
        deliver(to, file("a.riz").c_str());
        FAIL() << "no exception";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(string(e.where), string("deliver"));
        EXPECT_EQ(string(e.what), string("Can't run exit 3"));
        EXPECT_EQ(string(e.extra), string("3"));
    }
}

}  // namespace
