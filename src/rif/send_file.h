// Sending a local file to a node as a RIF: the file (copied, or moved) with
// its record tail, placed in the relay directory and handed to the mailer
// for the first hop of its RIF route.
#pragma once

#include "addr/addr.h"
#include "rif/rif_node.h"
#include "text/string.h"

// Makes `file` into a RIF of the given type (RIF_FILE, RIF_MAIL) for `to`
// (make_outgoing_rif) and hands it over (hand_over); true when it was
// delivered now. The file is copied into the RIF; with kill it is deleted
// once the RIF is promised, so a run killed on the way leaves it to be sent
// again rather than lost.
// `file` must name the file from the current directory (the home directory
// during a run) or absolutely: a name typed on the command line is first
// made absolute with command_line_file_name, a name the run builds itself
// (the mail packer's) is passed as it is.
// Throws the errors of both halves; with kill, Ex_Errno ("send_file",
// "Can't delete <file>") when the sent file cannot be deleted.
bool send_file(const string& file, const addr& to, bool kill, unsigned char type,
               const string& flags, const rif_node& node);

// Why `file` cannot be sent, in words: the system's words when it cannot be
// opened for reading, "not a regular file" for a FIFO, a directory or a
// device; empty when it can be sent.
string why_unreadable(const string& file);

// A RIF made for sending that the mailer has not been given yet.
struct outgoing_rif {
    addr first_hop;
    addr to;
    string source;  // the file it carries, absolute
    string file;    // its unfinished name, DIR/routed/rif?????.new
};

// The first half of send_file: finds the first hop and makes the RIF, from
// node.self, with flags and the file's "files.bbs" description (none when
// there is no entry), under an unfinished name in the relay directory,
// which nothing attaches. The caller hands it over or removes it again.
// Throws before anything is written: Ex_Fail ("send_file", "Can't make an
// absolute name", file); Ex_Arg ("send_file", "Can't read <file>: <why>")
// for a file that why_unreadable refuses; Ex_Arg ("send_file") for the name of a file (not a
// message) that the receiver would refuse (empty, ".", "..", over 255
// characters, a control character), for one of this node's own addresses as `to`, and for a
// route that leads back to this node; base::find_route's Ex_EOF ("Route not
// found"). Then the copy errors (Do_Copy) and the record errors of
// rif::create_as.
outgoing_rif make_outgoing_rif(const string& file, const addr& to, unsigned char type,
                               const string& flags, const rif_node& node);

// The second half: the RIF is promised for its first hop in "Attach.Pnd"
// (pending.h), takes its RIF name (DIR/routed/rif?????.rif) and is handed to
// node.deliver_to, after the info line "Sending <file> to <to> via <first
// hop> as <RIF>"; it counts as total and forwarded. A delivery that fails
// is reported (an error line and a warning) and leaves the promised RIF to
// a later run: false. Ex_Errno ("send_file") when the RIF cannot take its
// name; the unfinished file is then removed.
bool hand_over(const outgoing_rif& made, const rif_node& node);

// Removes the unfinished RIFs that a killed run left in the relay
// directory.
void remove_unfinished_rifs();

// The absolute name of a file named on the command line: a relative name is
// taken from the directory the program was started in (start_directory),
// not from the home directory the run works in.
string command_line_file_name(const string& word);
