// POSIX implementation of process.h.
#include "port/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include "port/files.h"

namespace port {

namespace {

// In the child: the signals the parent ignores get their default action
// back (an ignored disposition would survive the exec) and the program's standard output joins standard error (ours is kept
// for the system's own results), then the program replaces the child; when
// it cannot, the child ends with 127 without returning into the caller's code.
[[noreturn]] void exec_child(const char* program, char* const* argv,
                             bool search_path, const char* dir) {
    if (dir != nullptr && chdir(dir) != 0) _exit(127);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    signal(SIGUSR1, SIG_DFL);
    signal(SIGUSR2, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    if (search_path)
        execvp(program, argv);
    else
        execv(program, argv);
    _exit(127);
}

int wait_status(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Starts `program` with the argument vector (ending in nullptr) and waits.
// Everything the child needs is built before the fork.
int spawn(const char* program, char* const* argv, bool search_path,
          const char* dir = nullptr) {
    fflush(nullptr);  // pending output of ours comes before the child's
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) exec_child(program, argv, search_path, dir);
    return wait_status(child);
}

}  // namespace

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int run_shell(const std::string& command) { return run_shell_in("", command); }

int run_shell_in(const std::string& dir, const std::string& command) {
    std::string name = "sh", flag = "-c", text = command, where = native(dir);
    char* argv[] = {name.data(), flag.data(), text.data(), nullptr};
    return spawn("/bin/sh", argv, false, dir.empty() ? nullptr : where.c_str());
}

int run_argv(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return spawn(pointers[0], pointers.data(), true);
}

// What was said before the wait is shown during it.
void sleep_seconds(unsigned seconds) {
    fflush(nullptr);
    sleep(seconds);
}

}  // namespace port
