// Fault points of a VASK_FAULTS build; see fault.h. A normal build
// compiles this file to nothing.
#include "port/fault.h"

#ifdef VASK_FAULTS

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace port {

namespace {

const char* const kind_names[] = {"create", "write", "sync", "rename", "unlink", "mkdir"};

// The settings from the environment, read once.
struct fault_plan {
    long long at = 0;  // 0: no point ends the process
    std::string kinds;
    std::string count_file;
    bool no_sleep = false;
};

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::atomic<long long> passed{0};

void write_count() {
    const std::string file = env("VASK_FAULT_COUNT");
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "%lld\n", passed.load());
    std::fclose(f);
}

fault_plan read_plan() {
    fault_plan plan;
    plan.at = std::atoll(env("VASK_FAULT_AT").c_str());
    plan.kinds = env("VASK_FAULT_KINDS");
    plan.no_sleep = !env("VASK_FAULT_NO_SLEEP").empty();
    if (!env("VASK_FAULT_COUNT").empty()) std::atexit(write_count);
    return plan;
}

const fault_plan& plan() {
    static const fault_plan settings = read_plan();
    return settings;
}

// Read before main, so that the count is written after everything main
// registers to run at exit (the log's last lines among it).
[[maybe_unused]] const fault_plan& read_early = plan();

bool counted(fault_kind kind) {
    const std::string& kinds = plan().kinds;
    if (kinds.empty()) return true;
    const std::string list = "," + kinds + ",";
    return list.find("," + std::string(kind_names[static_cast<int>(kind)]) + ",") !=
           std::string::npos;
}

}  // namespace

void fault_point(fault_kind kind) {
    if (!counted(kind)) return;
    if (++passed == plan().at) std::raise(SIGKILL);
}

bool fault_skips_sleeps() { return plan().no_sleep; }

}  // namespace port

#endif
