// RIF intake: finding the "rif*.ri?" files of a directory and, for each,
// receiving it here (a file into the directory of received files, a
// message into the mail directory), relaying it one hop further, or holding
// one that goes round in a loop. A RIF that fails stays where it was, for
// the next run.
//
// Its code: rif_scan.cpp (the scan and the decision), rif_receive.cpp
// (do_one_rif), rif_relay.cpp (relay_rif, hold_rif, the relay directory).
#pragma once

#include "rif/rif.h"
#include "rif/rif_node.h"
#include "text/string.h"

// Processes every RIF of dir, in the order the directory search yields them.
// The General_Ex of a single RIF is written as an error line naming the RIF
// and the scan goes on; it ends early, with an error line, once stop_requested is set.
// Throws the filer's Ex_Errno when dir cannot be read.
void scan_rifs(const rif_node& node, const string& dir);

// Reads the RIF `file` and receives it when it is addressed to this node or
// its RIF route leads back here, otherwise relays it to the next hop of the
// route base, or holds it when it has been sent that way three times. Throws, the
// RIF unchanged: Ex_Fail ("process_rif", "Unusable RIF file name", file)
// for a file name with a control character; the errors of the steps
// (rif::load, base::find_route's Ex_EOF "Route not found", relay_rif,
// hold_rif, do_one_rif).
void process_rif(const rif_node& node, const string& file);

// Passes the RIF on: one more 'P' record naming node.self, moved under its
// own name into the relay directory and delivered to next_hop; counts it as
// forwarded. A name already waiting in the relay directory is never
// replaced: Ex_Fail ("relay_rif", "File <name> exist, delaying RIF
// processing", file) before the RIF is changed.
void relay_rif(const rif_node& node, const string& file, const rif& r, const addr& next_hop);

// Takes a RIF that this node has sent three times already the way it would
// send it now (its 'P' records name node.self, followed by the next hop)
// out of the way: moved unchanged, under a free name, into DIR/held, with an
// error line naming it, its destination and its path; counted as held.
void hold_rif(const string& file, const rif& r);

// Gives every RIF of DIR/held another chance: one whose route has changed
// since it looped (it would now go another way, or is ours) goes on as from
// the inbound, with an info line; the others wait, without a line. The
// General_Ex of one RIF is written as an error line and the next follows.
void retry_held_rifs(const rif_node& node);

// Receives the loaded RIF r held in `file`, and counts it (total and for
// us) once it is received. A file goes to the directory of received files
// (received_directory(), made when missing) under the last component of its
// name (the text after the last '\', '/' or ':'), or under a free name made
// from it when that is taken (file_names.h), with an info line naming both;
// a message goes to the next numbered name in VASKMAIL, or with VASKMAIL
// unset to an eight-digit name in the directory of received files.
// Throws, leaving the RIF unchanged:
//   Ex_Fail ("do_one_rif", "Unusable file name in RIF: <name>", file) for a
//     last component that is empty, ".", "..", longer than 255 characters or
//     holds a control character (shown as '?').
// The carried file is made ready under the scratch name "<RIF name>.rcv"
// beside the target, the RIF untouched: failures to clear a message's flags,
// to write ".HISTORY" or to record the description are reported and
// receiving goes on; the errors of the copy, unpack_rif, msg_add_via_lines
// and vask_rename end it, the scratch file removed and the RIF staying for
// the next run. A RIF that an earlier, killed run received already (see
// receipts.h) is only deleted.
void do_one_rif(const string& file, const rif& r);
