// Reading and appending description list entries; see desc_list.h.
#include "fs/desc_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text_file.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// Lines are read in chunks of this size: at most 1023 characters of a line.
constexpr int line_buffer = 1024;

bool has_line_end(const char* chunk) { return std::strpbrk(chunk, "\r\n") != nullptr; }

// Consumes the rest of an overlong line so that it is not read as a line of
// its own.
void skip_rest_of_line(FILE* f) {
    char chunk[line_buffer];
    while (std::fgets(chunk, sizeof chunk, f) != nullptr && std::strchr(chunk, '\n') == nullptr) {
    }
}

// One line without its line end; false at the end of the file or on a read
// error.
bool read_line(FILE* f, string& line) {
    char chunk[line_buffer];
    if (std::fgets(chunk, sizeof chunk, f) == nullptr) return false;
    if (std::strchr(chunk, '\n') == nullptr && !std::feof(f)) skip_rest_of_line(f);
    line = chunk;
    line.strip_crlf();
    return true;
}

bool same_name(const string& a, const string& b) { return lower(a) == lower(b); }

// The text with each carriage return and line feed turned into a blank.
string on_one_line(const string& text) {
    if (!has_line_end(text.c_str())) return text;
    string out = text;
    for (int i = 0; i < out.length(); ++i)
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    return out;
}

}  // namespace

string find_in_list(const string& list_file, const string& name) {
    FILE* f = port::open_stream(list_file.c_str(), "r");
    if (!f) throw Ex_Fail("find_in_list", "Can't open", list_file);
    stream_guard guard(f);
    string line, first, rest;
    while (read_line(f, line)) {
        line.parse(first, rest);
        if (same_name(first, name)) return rest;
    }
    throw Ex_EOF("find_in_list", "not found", name);
}

void add_to_list(const string& list_file, const string& name, const string& desc) {
    FILE* f = port::open_stream(list_file.c_str(), "ab");
    if (f == nullptr) throw Ex_Fail("find_in_list", "Can't create or open", list_file);
    string entry = on_one_line(name) + " " + on_one_line(desc) + "\r\n";
    std::fputs(entry.c_str(), f);
    throw_if_errno(port::close_stream(f), "add_to_list", "Write error");
}
