// Changes made to stored netmail messages in place: the attribute word
// (marked sent, transit bits cleared) and "Via" kludge lines at the end of
// the text. Every byte not named here stays as it was.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "text/string.h"

// Sets the Sent bit. Ex_Errno ("msg_mark_sent", "Can't open " + file), the
// errors of get_header and put_header.
void msg_mark_sent(const string& file);

// Keeps only the attribute bits of msg_attr::keep_on_arrival. Ex_Errno
// ("msg_clean_bad_flags", "Can't open " + file), the errors of get_header
// and put_header.
void msg_clean_bad_flags(const string& file);

// Clears the File Attached bit of a message that arrived from the network:
// its subject names a file of the sending node (the attached file travels
// as a RIF of its own), and left set it would make the mail packer send
// whatever local file the subject names. Errors as msg_clean_bad_flags.
void msg_drop_file_attach(const string& file);

// Appends "\x01Via <address>, relayed with VASK\r" for every address of
// path, in order, in front of the text's terminating zero byte, which is
// written again after them (a text without one gets one). Ex_Errno
// ("msg_add_via_lines": "Can't reopen ", "Can't seek in ", "Error writing
// to " + file); Ex_Fail for a file shorter than the message header, which is
// left unchanged.
void msg_add_via_lines(const string& file, const std::vector<addr>& path);
