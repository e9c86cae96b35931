// The three file services a move is made of, as replaceable functions: the
// file operations use the platform's, tests pass their own to reach failures
// the real file system does not produce on demand (a source that cannot be
// deleted). Each returns 0 or an errno value, as the platform layer does.
#pragma once

#include <functional>
#include <string>

#include "text/string.h"

struct file_ops {
    std::function<int(const std::string& from, const std::string& to)> rename;
    std::function<int(const std::string& from, const std::string& to)> copy;
    std::function<int(const std::string& name)> remove;
};

// port::rename_noreplace, port::copy_file and port::remove_file.
const file_ops& platform_file_ops();

// Do_Copy and vask_rename over the given services.
void copy_file_with(const file_ops& ops, const string& from, const string& to);
void move_file_with(const file_ops& ops, const string& from, const string& to);
