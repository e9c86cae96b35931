// Tests of shell quoting and of running programs.
#include "port/process.h"

#include <gtest/gtest.h>
#include <cerrno>

#include "testing/scratch_dir.h"

namespace port {
namespace {

using testing::read_file;
using testing::ScratchDir;

TEST(ShellQuote, Form) {
    // The empty text must still yield a word: with nothing in its place the shell would drop the
    // argument altogether.
    EXPECT_EQ(shell_quote(""), "''");
    EXPECT_EQ(shell_quote("abc"), "'abc'");
    // The word is built from three adjoining pieces: 'a' closes before the quote, \' stands
    // outside any quoting, and 'b' opens again.
    EXPECT_EQ(shell_quote("a'b"), "'a'\\''b'");
    EXPECT_EQ(shell_quote("'"), "''\\'''");
}

// Each hostile text, quoted, reaches the program through /bin/sh unchanged.
TEST(ShellQuote, SurvivesTheShell) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // The output path has quotes, blanks and a dollar of its own, so the redirection target
    // depends on shell_quote as much as the text does.
    std::string out = dir.file("out 'file' $x");
    const std::string texts[] = {
        "",
        "plain",
        "two words",
        "  leading and trailing  ",
        "$(touch pwned)",
        "`touch pwned`",
        "${HOME}$HOME$$",
        "a; touch pwned",
        "a && touch pwned || b",
        "a | cat > pwned",
        "*",
        "?",
        "[a-z]*.ri?",
        "~root",
        "line one\nline two\n",
        "tab\there",
        "'",
        "''",
        "it's",
        "\"double\" 'single'",
        "back\\slash\\",
        "\\'\\\"\\\\",
        "-n",
        "--help",
        "-",
        "%s%d%%",
        "\xff\xfe\x80 bytes",
        "caf\xc3\xa9 \xd0\xb4",
        "#comment",
        "a\rb",
        "!event",
        "{a,b}",
        "> redirect < in 2>&1",
    };
    for (const std::string& text : texts) {
        // The command first enters the scratch directory, so that a text which broke out of its
        // quotes would create "pwned" there, where the check after the loop looks. printf %s takes
        // the text as an argument, not as a format, and adds no newline; echo could swallow "-n"
        // or change backslashes.
        std::string command = "cd " + shell_quote(dir.path()) + " && printf %s " +
                              shell_quote(text) + " > " + shell_quote(out);
        ASSERT_EQ(run_shell(command), 0) << command;
        EXPECT_EQ(read_file(out), text) << command;
    }
    // One check after the loop is enough, because no text removes the file once another has made
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST(RunShell, ExitStatus) {
    EXPECT_EQ(run_shell("true"), 0);
    EXPECT_EQ(run_shell("exit 3"), 3);
    EXPECT_EQ(run_shell("exit 255"), 255);
    // Here the shell itself starts and reports 127 for the command it can't find; the redirection
    // hides its message.
    EXPECT_EQ(run_shell("vask-no-such-program-x 2>/dev/null"), 127);
    // $$ is the shell's own process id, so the shell dies of signal 15 and the result is 143, not
    // an exit status.
    EXPECT_EQ(run_shell("kill -TERM $$"), 128 + 15);
}

TEST(RunShell, ProgramOutputGoesToStandardError) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The capture works on the file descriptors, which the child inherits, so its output is seen
    // as well as the test's own.
    EXPECT_EQ(run_shell("echo from-the-child"), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "from-the-child\n");
}

TEST(RunArgv, NoShellInBetween) {
    // A bare name is searched for along PATH; the absolute path in the next check is not.
    EXPECT_EQ(run_argv({"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(run_argv({"/bin/sh", "-c", "exit 0"}), 0);
    // One argument with blanks and wildcards arrives as one word, unexpanded.
    EXPECT_EQ(run_argv({"sh", "-c", "[ $# = 1 ] && [ \"$1\" = 'a b*;$(x)' ]", "sh", "a b*;$(x)"}),
              0);
}

TEST(RunArgv, MissingProgramGives127) {
    EXPECT_EQ(run_argv({"vask-no-such-program-x", "arg"}), 127);
    EXPECT_EQ(run_argv({"/nonexistent/dir/prog"}), 127);
}

TEST(RunArgv, EmptyVector) {
    // Cleared first, so that EINVAL afterwards can only come from this call.
    errno = 0;
    EXPECT_EQ(run_argv({}), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace port
