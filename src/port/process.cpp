// POSIX implementation of process.h.
#include "port/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "port/clock.h"
#include "port/files.h"

namespace port {

namespace {

int wait_status(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// What the child is given: the signals the parent ignores get their default
// action back (an ignored disposition would survive the exec), and the
// program's standard output joins standard error (ours is kept for the
// system's own results).
struct child_setup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = 0;

    explicit child_setup(const char* dir) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGUSR1);
        sigaddset(&defaults, SIGUSR2);
        sigaddset(&defaults, SIGPIPE);
        error = posix_spawnattr_setsigdefault(&attributes, &defaults);
        if (!error) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (!error && dir) error = posix_spawn_file_actions_addchdir_np(&actions, dir);
        if (!error)
            error = posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    ~child_setup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    child_setup(const child_setup&) = delete;
    child_setup& operator=(const child_setup&) = delete;
};

// Starts `program` with the argument vector (ending in nullptr) and waits.
// The child shares our memory until its exec (posix_spawn), so starting it
// costs nothing in proportion to our size. A program that cannot be run
// gives 127, as a shell reports it; -1 when no process can be made.
int spawn(const char* program, char* const* argv, bool search_path, const char* dir = nullptr) {
    fflush(nullptr);  // pending output of ours comes before the child's
    child_setup setup(dir);
    if (setup.error) {
        errno = setup.error;
        return -1;
    }
    pid_t child = 0;
    int err = search_path
                  ? posix_spawnp(&child, program, &setup.actions, &setup.attributes, argv, environ)
                  : posix_spawn(&child, program, &setup.actions, &setup.attributes, argv, environ);
    if (err == EAGAIN || err == ENOMEM) {
        errno = err;
        return -1;
    }
    if (err) return 127;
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

void sleep_seconds(unsigned seconds) { sleep_ms(seconds * 1000); }

}  // namespace port
