// A file's description, kept in the "files.bbs" and "descript.ion" lists of
// its directory and in its ".SUBJECT" extended attribute.
//
// A file's directory is its name up to and including the last '/' or '\';
// a name without one lies in the current directory ".".
#pragma once

#include "text/string.h"

// The list file `list_name` in the directory of `file`
// ("a/b/x.zip", "files.bbs" -> "a/b/files.bbs"; "x.zip" -> "./files.bbs").
string list_file_for(const string& file, const string& list_name);

// The file's name without its directory.
string base_name(const string& file);

// The file's description from "files.bbs" in its directory; failures as for
// find_in_list.
string get_desc(const string& file);

// Records the description in "files.bbs", "descript.ion" and the ".SUBJECT"
// EA. Every step is tried even when an earlier one failed; if any failed,
// raises Ex_Fail with where "set_desc", what "some method failed" and the
// file as extra once all three were tried.
void set_desc(const string& file, const string& desc);
