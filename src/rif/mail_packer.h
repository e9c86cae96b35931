// The mail packer: sends the stored netmail messages ("*.msg") of a
// directory that are bound for other nodes through the RIF network, each as
// a mail RIF (and its attached file as a file RIF), then marks the message
// sent or lets it go with its RIF.
#pragma once

#include "rif/rif_node.h"
#include "text/string.h"

// Packs every "*.msg" of dir, in the order the directory search yields
// them, after the notice line "Packing mail in " + dir. The General_Ex of a
// single message is written as an error line and the walk goes on; once
// stop_requested is set the walk ends after the message in hand, with an
// error line. Every error line names its message (print_exception_in).
// Throws only the filer's
// Ex_Errno when dir cannot be read.
void pack_mail(const rif_node& node, const string& dir);

// Handles one message:
//   Sent or Orphan set, or addressed to one of our addresses: left alone;
//   no RIF route: base::find_route's Ex_EOF, its extra "Route not found for
//     <to>, message <file>", message untouched;
//   route leading back to this node: a debug line, message untouched;
//   otherwise the info line "Message from <from> to <to>", a mail RIF for
//     `to` flagged with "ARQ", " RRQ", " REC" (as the attribute asks, in
//     that order) holding the message (moved in with Kill/Sent, else
//     copied), for File Attached a file RIF flagged "ATT" holding a copy of
//     the file named in the subject, and then the message is deleted
//     (Kill/Sent) or marked Sent.
// Names handed on are absolute: a relative dir, and a relative attached file
// name, are taken from the current directory (the home directory in a run).
// A file-attach subject that is empty, fills its field without a
// terminating zero, holds a control character, or names a file that cannot
// be opened for reading or is not a regular file is refused with Ex_Fail
// ("pack_msg", extra the message; the cause in words) before anything is
// sent. The attached file's RIF is made before the message's, and removed
// again when the message's fails: whenever the message stays unmarked,
// nothing of it has been handed to the mailer, except when a delivery
// itself fails. Raises the errors of get_mail_addr, send_file and
// msg_mark_sent.
void pack_msg(const rif_node& node, const string& file);
