// Deleting many files at once; see files.h.
#include "port/files.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "port/fault.h"

namespace port {

namespace {

// Below this many files a helper thread costs more than it saves.
const std::size_t shared_from = 32;
// Deletions mostly wait on the disk (a file system mounted with "discard"
// trims the freed blocks before unlink returns), so more helpers than
// processors still help.
const std::size_t most_threads = 4;

// Signals are for the main thread, where the run looks for them (and where
// they cut a waiting call short): a helper starts with them blocked.
template <typename Work>
std::thread thread_without_signals(Work work) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
        std::thread helper(std::move(work));
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return helper;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
}

// The fault point of a bulk removal is passed once, by the calling thread,
// so that the points of a run come in the same order every time.
void remove_every(const std::vector<std::string>& names, std::vector<int>& errors,
                  std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < names.size(); i += step)
        errors[i] = unlink(native(names[i]).c_str()) == 0 ? 0 : errno;
}

// Helper threads take every fourth name each; when no thread can be had the
// calling one deletes what is left to it.
std::vector<int> remove_all_of(const std::vector<std::string>& names) {
    std::vector<int> errors(names.size(), 0);
    const std::size_t step = names.size() < shared_from ? 1 : most_threads;
    std::vector<std::thread> helpers;
    std::size_t first = 1;
    for (; first < step; ++first) {
        try {
            helpers.push_back(thread_without_signals(
                [&names, &errors, first, step] { remove_every(names, errors, first, step); }));
        } catch (const std::system_error&) {
            break;
        }
    }
    for (std::size_t left = first; left < step; ++left) remove_every(names, errors, left, step);
    remove_every(names, errors, 0, step);
    for (std::thread& helper : helpers) helper.join();
    return errors;
}

}  // namespace

std::vector<int> remove_files(const std::vector<std::string>& names) {
    fault_point(fault_kind::unlink);
    return remove_all_of(names);
}

void background_removal::start(std::vector<std::string> names) {
    wait();
    names_ = std::move(names);
    fault_point(fault_kind::unlink);
    try {
        worker_ = thread_without_signals([this] { errors_ = remove_all_of(names_); });
    } catch (const std::system_error&) {
        errors_ = remove_all_of(names_);
    }
}

std::vector<int> background_removal::wait() {
    if (worker_.joinable()) worker_.join();
    names_.clear();
    return std::exchange(errors_, {});
}

}  // namespace port
