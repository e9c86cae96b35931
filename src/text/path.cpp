// Normalising file names and making them absolute against a directory.
#include "text/path.h"

string start_directory = "?:\\";

namespace {

// The drive letter and colon that begin dir, or nothing when it has none.
string drive_of(const path& dir) {
    return dir.length() >= 2 && dir.c_str()[1] == ':' ? dir.substr(0, 2) : string();
}

}  // namespace

path::path(const string& s) : nocase_string(s) { fix(); }

void path::fix() {
    strip_ws();
    if (empty()) return;
    char last = c_str()[length() - 1];
    if (last == '/' || last == '\\') strip(length() - 1, 1);
}

void path::make_relative_to_dir(path dir) {
    strip_ws();
    for (int i = 0; i < 3 && i < length(); ++i)
        if (c_str()[i] == '/') (*this)[i] = '\\';
    const char* t = c_str();
    if (t[0] != '\0' && t[1] == ':' && t[2] == '\\') return;
    if (t[0] == '\\' && t[1] == '\\') return;
    if (t[0] == '\\')
        *this = path(drive_of(dir) + *this);
    else
        *this = path(dir + "\\" + *this);
}

namespace {

void exchange(path& p, char from, char to) {
    for (int i = 0; i < p.length(); ++i)
        if (p.c_str()[i] == from) p[i] = to;
}

}  // namespace

void path::to_slashes() { exchange(*this, '\\', '/'); }

void path::to_backslashes() { exchange(*this, '/', '\\'); }

path make_relative_to_start_dir(path p) {
    p.make_relative_to_dir(path(start_directory));
    return p;
}
