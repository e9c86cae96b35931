// Test support: a scratch home directory that is also the current directory,
// as during a run; fresh configuration defaults with DIR there, plain console
// prefixes and the node 2:5020/1 as its only address; everything process-wide
// (configuration, addresses, HOLD rules, statistics, the real clock) put
// back afterwards.
// Console output is captured per test when asked for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addr/addr.h"
#include "core/config.h"
#include "core/output.h"
#include "links/rules.h"
#include "port/clock.h"
#include "port/files.h"
#include "testing/scratch_dir.h"

namespace home_testing {

using port::testing::read_file;
using port::testing::ScratchDir;
using port::testing::write_file;

class HomeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.ok());
        saved_cwd = port::current_dir();
        ASSERT_EQ(port::change_dir(home.path()), 0);
        cfg = config_record{};
        cfg.DIR = home.path().c_str();
        cfg.ANSI = false;
        main_address = addr(string("2:5020/1@fidonet"));
        own_addresses = {main_address};
        hold_rules.clear();
        stats = run_statistics{};
        port::use_real_clock();
    }
    void TearDown() override {
        if (capturing) testing::internal::GetCapturedStderr();
        port::change_dir(saved_cwd);
        cfg = saved_cfg;
        main_address = saved_main;
        own_addresses = saved_own;
        hold_rules = saved_hold;
        stats = saved_stats;
        port::use_real_clock();
    }

    void capture() {
        testing::internal::CaptureStderr();
        capturing = true;
    }
    // The console text since capture().
    std::string captured() {
        capturing = false;
        return testing::internal::GetCapturedStderr();
    }

    std::string dir() const { return home.path(); }
    std::string file(const std::string& name) const { return home.file(name); }
    void write(const std::string& name, const std::string& text) const {
        write_file(file(name), text);
    }
    std::string read(const std::string& name) const { return read_file(file(name)); }

    ScratchDir home;
    std::string saved_cwd;
    bool capturing = false;

private:
    config_record saved_cfg = cfg;
    addr saved_main = main_address;
    std::vector<addr> saved_own = own_addresses;
    std::vector<restriction> saved_hold = hold_rules;
    run_statistics saved_stats = stats;
};

// Runs step and answers what it wrote to standard error.
template <typename Step>
std::string stderr_of(Step step) {
    ::testing::internal::CaptureStderr();
    step();
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace home_testing
