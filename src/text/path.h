// File and directory names: a string compared without regard to case,
// normalised when built from other text (surrounding white space and one
// trailing separator go), and made absolute against a directory. Both '\'
// and '/' separate components; the names built here use '\'.
#pragma once

#include "text/string.h"

// A string whose every equality and order is ASCII case-insensitive.
class nocase_string : public string {
public:
    nocase_string() = default;
    nocase_string(const char* s) : string(s) {}
    nocase_string(const string& s) : string(s) {}
    int compare_kind() const override { return 1; }
};

class path : public nocase_string {
public:
    path() = default;
    // Shares the text of s, then applies fix().
    path(const string& s);
    path(const char* s) : path(string(s)) {}
    // A copy of an existing path is taken as it is, without fix().
    path(const path& p) = default;
    path& operator=(const path& p) = default;

    // Strips surrounding white space and then one trailing '\' or '/'.
    void fix();
    // Makes a relative name absolute against dir: a name with a drive
    // ("C:\...") or a network name ("\\srv\...") stays; a name rooted at
    // '\' gets dir's drive (none when dir has no drive letter); any other
    // name becomes dir + "\" + name. Only the first three characters have
    // '/' turned into '\'; '.' and '..' are not resolved.
    void make_relative_to_dir(path dir);
    // Every '\' becomes '/'.
    void to_slashes();
    // Every '/' becomes '\'.
    void to_backslashes();
};

// p made absolute against the start directory.
path make_relative_to_start_dir(path p);

// The process's current directory at start ("?:\" until main sets it).
extern string start_directory;
