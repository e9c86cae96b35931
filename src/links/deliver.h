// The single way a file leaves the node: attached for an address in every
// configured outbound (held when the HOLD rules say so), then handed to the
// operator's DELIVERCOMMAND when one is configured.
#pragma once

#include "addr/addr.h"
#include "text/string.h"

// file: relative (to the current directory) or absolute. Throws Ex_Fail when
// no absolute name can be formed or an outbound list cannot be written, and
// Ex_Errno when the delivery command fails; later steps then do not run, and
// a promise made for the file (see pending.h) stays open. When the mailer
// keeps the node busy, a warning says so and the delivery is left pending.
void deliver(const addr& to, const string& file);

// Whether attachments for to are held: the last HOLD rule that to (as the
// pattern) matches decides; none means not held.
bool held(const addr& to);

// The command line of the template: "%0" the file name, "%1".."%9" the full
// address, "%%" a percent sign. Both values come from outside and are put in
// as single shell words.
string delivery_command(const string& command_template, const string& file, const addr& to);
