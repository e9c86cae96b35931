// Platform layer: running external programs and sleeping.
//
// Two ways to run a program: through the shell (/bin/sh -c) for the
// operator's command templates, where every value from outside the
// operator's configuration must go through shell_quote; and with an argument
// vector, without any shell. Both wait for the program; standard input and
// error are inherited, and the program's standard output goes to standard
// error, so the system's own standard output carries only its results.
//
// Return convention of run_shell and run_argv: the exit status (0..255); 128
// plus the signal number when the program was killed by a signal; -1 with
// errno set when no child process could be started. A program that cannot
// be executed at all gives 127.
#pragma once

#include <string>
#include <vector>

namespace port {

// The text as one word for /bin/sh: enclosed in single quotes, each ' written
// as '\''. The empty text becomes ''. Nothing inside is expanded by the shell.
std::string shell_quote(const std::string& s);

// Runs /bin/sh -c command and waits for it.
int run_shell(const std::string& command);

// The same, with the program's working directory set to `dir` (the caller's
// stays as it is). A directory that cannot be entered gives 127.
int run_shell_in(const std::string& dir, const std::string& command);

// Runs argv[0], found along PATH, with the arguments argv, and waits for it.
// An empty argv gives -1 with errno EINVAL.
int run_argv(const std::vector<std::string>& argv);

// sleep_ms of clock.h, in seconds.
void sleep_seconds(unsigned seconds);

}  // namespace port
