// Shared by the fuzz targets: a private home directory that is also the
// current directory (made once per process), the configuration put back to
// its defaults with 2:5020/1 as the only own address, and the input turned
// into a file or into lines. Every target catches General_Ex, the expected
// answer to bad input, and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "addr/addr.h"
#include "core/config.h"
#include "links/rules.h"
#include "port/files.h"
#include "text/string.h"

namespace fuzz {

// The private directory under TMPDIR (else /tmp); created and entered on the
// first call, removed when the process ends normally. Held in a plain
// array, which outlives every exit handler.
inline const char* home() {
    static char path[4096];
    static const bool made = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(path, sizeof path, "%s/vask_fuzz_XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (mkdtemp(path) == nullptr || port::change_dir(path) != 0) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return true;
    }();
    (void)made;
    return path;
}

// Fresh configuration defaults in the private home, quiet colours, the one
// own address; HOLD rules cleared.
inline void reset_config() {
    cfg = config_record{};
    cfg.DIR = home();
    cfg.ANSI = false;
    main_address = addr(string("2:5020/1@fidonet"));
    own_addresses = {main_address};
    hold_rules.clear();
}

// Removes everything a previous input left in the home.
inline void clear_home() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(home(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

// A fresh home holding the input as the file `name`; answers its full path.
inline string input_file(const char* name, const uint8_t* data, size_t size) {
    reset_config();
    clear_home();
    std::string path = std::string(home()) + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.c_str();
}

// The input as text: the system's strings end at a zero byte.
inline string input_text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size).c_str();
}

// Calls fn with each '\n'-separated line of the input, as read from a file:
// the carriage return of a line end removed.
template <typename Fn>
void for_each_line(const uint8_t* data, size_t size, Fn fn) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        string line = all.substr(start, end - start).c_str();
        line.strip_crlf();
        fn(line);
        start = end + 1;
    }
}

}  // namespace fuzz
