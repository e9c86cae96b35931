// Test support: a scratch home directory that is also the current
// directory, as during a run, the node 2:5020/1 as main address, plain console
// prefixes, and the configuration, main address and statistics restored
// afterwards. Console output is captured per test when asked for.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "addr/addr.h"
#include "app/config.h"
#include "app/output.h"
#include "port/files.h"
#include "port/scratch_dir.h"

namespace home_testing {

using port::testing::read_file;
using port::testing::ScratchDir;
using port::testing::write_file;

class HomeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        saved_cwd = port::current_dir();
        ASSERT_EQ(port::change_dir(dir.path()), 0);
        saved_cfg = cfg;
        saved_main = main_address;
        saved_own = own_addresses;
        saved_stats = stats;
        cfg.DIR = dir.path().c_str();
        cfg.ANSI = false;
        cfg.DEBUG = false;
        main_address = addr("2:5020/1@fidonet");
        own_addresses = {main_address};
        stats = run_statistics{};
    }
    void TearDown() override {
        if (capturing) testing::internal::GetCapturedStderr();
        port::change_dir(saved_cwd);
        cfg = saved_cfg;
        main_address = saved_main;
        own_addresses = saved_own;
        stats = saved_stats;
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

    std::string file(const std::string& name) const { return dir.file(name); }

    ScratchDir dir;
    std::string saved_cwd;
    config_record saved_cfg;
    addr saved_main;
    std::vector<addr> saved_own;
    run_statistics saved_stats;
    bool capturing = false;
};

}  // namespace home_testing
