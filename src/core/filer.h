// Walking the plain files of a directory that match an OS/2-style mask
// ('*' any run, '?' one character, letters without regard to case).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/output.h"
#include "text/exceptions.h"
#include "text/string.h"

class filer {
public:
    // Starts the search at once; throws Ex_Errno ("FindFirst error", extra
    // the error number, ", " and dir) when the directory cannot be read.
    filer(const string& dir, const string& mask);
    filer(const filer&) = delete;
    filer& operator=(const filer&) = delete;

    bool valid() const { return valid_; }
    // The current entry's file name, without the directory.
    string name() const { return current_; }
    void next();

private:
    void do_restart();
    void advance_to_match();

    string dir_;
    string file_mask_;
    std::vector<std::string> entries_;
    std::size_t position_ = 0;
    bool valid_ = false;
    string current_;
};

// Hands every file of dir that matches mask, as dir + "/" + its name, to
// handle, in the order the search yields them. A General_Ex of one file is
// written as an error line by report (by default naming the file,
// print_exception_in) and the walk goes on; once stop_requested is set the
// walk ends after the file in hand, with the error line stop_line. Throws
// the filer's Ex_Errno when dir cannot be read.
using file_error_report = void (*)(const General_Ex& e, const string& file);
void for_each_file_guarded(const string& dir, const char* mask, const char* stop_line,
                           const std::function<void(const string& file)>& handle,
                           file_error_report report = print_exception_in);

// Removes every file of dir that matches mask (scratch files a killed run
// left); nothing when dir does not exist. Failures are not reported.
void remove_matching(const string& dir, const char* mask);

// A name from template (its '?' filled with digits) that does not exist yet.
// Throws Ex_Fail ("I've tried enough!") after 100 existing candidates.
string tempFileName(const string& name_template);
// The same candidates offered to take until it accepts one (creating the
// file itself, say, so that no second look is needed); that name.
string first_free_name(const string& name_template, const std::function<bool(const string&)>& take);

// Creates every directory named by a prefix of path ending before '/' or '\'.
void make_parent_dirs(const string& path);

// dir + "\" + the file name and extension of path.
string name_in_dir(const string& dir, const string& path);
