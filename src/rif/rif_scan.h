// RIF intake: finding the "rif*.ri?" files of a directory and, for each,
// receiving it here (a file into the inbound, a message into the mail
// directory) or relaying it one hop further. A RIF that fails stays where it
// was, for the next run.
#pragma once

#include "rif/rif.h"
#include "rif/rif_node.h"
#include "text/string.h"

// Processes every RIF of dir, in the order the directory search yields them.
// The General_Ex of a single RIF is written as an error line and the scan
// goes on; it ends early, with an error line, once stop_requested is set.
// Throws the filer's Ex_Errno when dir cannot be read.
void scan_rifs(const rif_node& node, const string& dir);

// Reads the RIF `file` and receives it when it is addressed to this node or
// its RIF route leads back here, otherwise relays it to the next hop of the
// route base. Throws the errors of the steps (rif::load, base::find_route's
// Ex_EOF "Route not found", relay_rif, do_one_rif).
void process_rif(const rif_node& node, const string& file);

// Passes the RIF on: one more 'P' record naming node.self, moved under its
// own name into the relay directory and delivered to next_hop; counts it as
// forwarded. A name already waiting in the relay directory is never
// replaced: Ex_Fail ("relay_rif", "File <name> exist, delaying RIF
// processing", file) before the RIF is changed.
void relay_rif(const rif_node& node, const string& file, const rif& r, const addr& next_hop);

// Receives the loaded RIF r held in `file`; counts it (total and for us)
// first. A file goes to the receiving directory under the last component of
// its name (the text after the last '\', '/' or ':'), a message to the next
// numbered name in VASKMAIL. The receiving directory is INBOUND, or DIR
// when INBOUND is empty (received files are never put at the root).
// Throws, leaving the RIF unchanged:
//   Ex_Fail ("do_one_rif", "Unusable file name in RIF: <name>", file) for a
//     last component that is empty, ".", "..", longer than 255 characters or
//     holds a control character (shown as '?');
//   Ex_Fail ("do_one_rif", "File <target> exist, delaying RIF processing",
//     file) when the target is taken.
// The carried file is made ready under the scratch name "<RIF name>.rcv"
// beside the target, the RIF untouched: failures to clear a message's flags,
// to write ".HISTORY" or to record the description are reported and
// receiving goes on; the errors of the copy, msg_add_via_lines and
// vask_rename end it, the RIF staying for the next run. A RIF that an
// earlier, killed run received already (see receipts.h) is only deleted.
void do_one_rif(const string& file, const rif& r);
