// Names for new stored messages: a decimal number and ".msg" in a
// directory, counted upwards from the highest number already there.
#pragma once

#include "text/string.h"

// One counter of message numbers. It starts unset and is set from the
// directory at the first request; it is never reset, so later names of the
// same counter get increasing numbers whatever directory they are for.
class msg_numbering {
public:
    // dir + "/<n>.msg" for the next n whose name is not taken by a file or
    // directory. Ex_Fail ("new_msg_name", "I'm tired to search for new msg
    // name", "):(") after 1000 taken names in a row; the errors of
    // highest_msg_number on first use.
    string new_name(const string& dir);

private:
    long counter_ = -1;
};

// The next name of the process-wide counter.
string new_msg_name(const string& dir);

// The starting value of the counter for dir: 1, raised to n + 1 for each
// "*.msg" whose leading decimal number n is above the running value, in the
// order the directory is listed. Names without a leading number, or with
// one above 999999999, count as 0. Throws the filer's errors for a
// directory that cannot be read.
long highest_msg_number(const string& dir);
