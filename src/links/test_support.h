// Test support for the link module: a scratch home directory with a known
// main address, the configuration restored afterwards, and captured output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "addr/addr.h"
#include "app/config.h"
#include "links/rules.h"
#include "port/scratch_dir.h"

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        cfg = config_record{};
        cfg.DIR = scratch.path().c_str();
        cfg.ANSI = false;
        own_addresses = {addr(string("2:5020/1@fidonet"))};
        main_address = own_addresses.front();
    }
    void TearDown() override {
        cfg = saved_cfg;
        main_address = saved_main;
        own_addresses = saved_own;
        hold_rules.clear();
    }

    std::string dir() const { return scratch.path(); }
    std::string file(const std::string& name) const { return scratch.file(name); }
    void write(const std::string& name, const std::string& text) const {
        port::testing::write_file(file(name), text);
    }
    std::string read(const std::string& name) const {
        return port::testing::read_file(file(name));
    }

    port::testing::ScratchDir scratch;

private:
    config_record saved_cfg = cfg;
    addr saved_main = main_address;
    std::vector<addr> saved_own = own_addresses;
};

// Runs step and answers what it wrote to standard error.
template <typename Step>
std::string stderr_of(Step step) {
    ::testing::internal::CaptureStderr();
    step();
    return ::testing::internal::GetCapturedStderr();
}
