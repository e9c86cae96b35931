// Taking and releasing a node's busy flag; see busy_flag.h.
#include "links/busy_flag.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/output.h"
#include "port/clock.h"
#include "port/file_handle.h"
#include "port/files.h"
#include "port/process_id.h"

namespace {

// Written into every flag this program takes, with its process id: a flag
// so marked whose process is gone was left by a killed run.
const char* const mark_word = "vask ";

}  // namespace

busy_flag::busy_flag(const string& name) : name_(name) {
    int err = wait_for_flag();
    if (err == EEXIST)
        throw Ex_Busy("BinkAttach", "The mailer keeps " + name_ + " busy", "left pending");
    taken_ = err == 0;
}

busy_flag::~busy_flag() {
    if (taken_) port::remove_file(name_.c_str());
}

// The flag appears with its mark in it, or not at all: it is written under
// a scratch name and renamed into place, never replacing a flag. (A flag
// created empty by a run killed at once would be taken for the mailer's.)
int busy_flag::try_once() const {
    const string scratch = name_ + ".tmp";
    port::remove_file(scratch.c_str());
    port::file_handle flag;
    int err = flag.open(scratch.c_str(), port::open_mode::create_new);
    if (err) return err;
    const std::string mark = mark_word + std::to_string(port::process_id()) + "\n";
    err = flag.write_at(0, mark.data(), mark.size());
    if (err == 0) err = flag.close();
    if (err == 0) err = port::rename_noreplace(scratch.c_str(), name_.c_str());
    if (err) port::remove_file(scratch.c_str());
    return err;
}

bool busy_flag::left_by_killed_run() const {
    port::file_handle flag;
    if (flag.open(name_.c_str(), port::open_mode::read_only) != 0) return false;
    char text[32] = {};
    size_t got = 0;
    if (flag.read_at(0, text, sizeof text - 1, got) != 0) return false;
    const std::string content(text, got);
    if (content.rfind(mark_word, 0) != 0) return false;
    const long pid = std::strtol(content.c_str() + std::string(mark_word).size(), nullptr, 10);
    return pid > 0 && !port::process_exists(pid);
}

// 0 once taken; EEXIST when still held after the wait.
int busy_flag::wait_for_flag() const {
    int err = try_once();
    if (err == EEXIST && left_by_killed_run()) {
        print_warning("Removing busy flag " + name_ + ", left by a run that was stopped");
        port::remove_file(name_.c_str());
        err = try_once();
    }
    if (err != EEXIST || cfg.BUSYWAIT <= 0) return err;
    print_notice("Mailer is busy with " + name_ + ", waiting...");
    for (int waited = 0; err == EEXIST && waited < cfg.BUSYWAIT; ++waited) {
        port::sleep_ms(1000);
        err = try_once();
    }
    return err;
}
