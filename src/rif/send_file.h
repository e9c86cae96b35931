// Sending a local file to a node as a RIF: the file (copied, or moved) with
// its record tail, placed in the relay directory and handed to the mailer
// for the first hop of its RIF route.
#pragma once

#include "addr/addr.h"
#include "rif/rif_node.h"
#include "text/string.h"

// Makes `file` into a RIF of the given type (RIF_FILE, RIF_MAIL) for `to`,
// from node.self, with flags and the file's "files.bbs" description (none
// when there is no entry), as DIR/routed/rif?????.rif, and hands it to
// node.deliver_to for the first hop. The file is copied into the RIF; with
// kill it is deleted once the RIF is delivered, so a run killed on the way
// leaves it to be sent again rather than lost.
// `file` must name the file from the current directory (the home directory
// during a run) or absolutely: a name typed on the command line is first
// made absolute with command_line_file_name, a name the run builds itself
// (the mail packer's) is passed as it is.
// Throws, in this order: Ex_Fail ("send_file", "Can't make an absolute name",
// file); base::find_route's Ex_EOF ("Route not found") before anything is
// written; the copy errors (Do_Copy) and the record errors of
// rif::create_in_dir; the delivery's errors, which leave the finished RIF in
// the relay directory and the file in place; with kill, Ex_Errno
// ("send_file", "Can't delete <file>") when the sent file cannot be deleted.
void send_file(const string& file, const addr& to, bool kill, unsigned char type,
               const string& flags, const rif_node& node);

// A RIF made for sending that the mailer has not been given yet.
struct outgoing_rif {
    addr first_hop;
    string file;  // DIR/routed/rif?????.rif
};

// The first half of send_file (without kill): finds the first hop and makes
// the RIF in the relay directory, with the same errors; nothing is handed to
// the mailer. The caller hands it over (hand_over) or removes it again.
outgoing_rif make_outgoing_rif(const string& file, const addr& to, unsigned char type,
                               const string& flags, const rif_node& node);

// Hands a made RIF to the mailer for its first hop; the delivery's errors
// leave it in the relay directory.
void hand_over(const outgoing_rif& made, const rif_node& node);

// The absolute name of a file named on the command line: a relative name is
// taken from the directory the program was started in (start_directory),
// not from the home directory the run works in.
string command_line_file_name(const string& word);
