// A routed file (RIF): the carried file with a tail of tagged records naming
// sender, recipient, type and path behind its last byte (layout in
// rif_records.h). The rif object holds those records; the whole-file
// operations make a RIF, read it, add a relaying node and cut it back to the
// carried file.
//
// Records written, in this order ("myself" in F reads as the reading node):
//   '!' "I=AM=RIF!"   'N' name (not for mail)   'F' from   'T' to
//   'Y' type name     'D' description (when set) 'C' time written ("%ld")
//   'P' writing node  '+' flags (when set)
// Each relaying node adds one more 'P'. A reader skips unknown letters and,
// but for 'P', keeps the last of repeated ones.
//
// Its code: rif.cpp (making a RIF, the tail writer, the type names),
// rif_reader.cpp (load), rif_path.cpp (the path record, unpacking).
#pragma once

#include <cstdint>
#include <vector>

#include "addr/addr.h"
#include "rif/rif_records.h"
#include "text/string.h"

enum rif_type : unsigned char {
    RIF_NONE = 0,
    RIF_FILE = 1,
    RIF_MAIL = 2,
};

class rif {
public:
    // Makes a new RIF dir + "/rif?????.rif" from file (copied, or moved when
    // move is true) and writes the tail for this object, with self as the
    // first path node; sets name to file's last component and returns the
    // new name in created_path. The caller fills from, to, type, description
    // and flags first. A name taken meanwhile is never replaced: another is
    // tried. Copy and move errors (Do_Copy, vask_rename) come before any
    // tail is written; Ex_Fail ("rif::create_in_dir", "Can't reopen file",
    // new name) when the placed file cannot be opened.
    void create_in_dir(const string& dir, string& created_path, const string& file, bool move,
                       const addr& self);
    // The same under a name made from pattern ('?' filled in with digits).
    void create_as(const string& pattern, string& created_path, const string& file, bool move,
                   const addr& self);

    // Reads the RIF's records into this object without changing the file;
    // "myself" in F means self. A missing Y means File. Ex_Fail with where
    // "rif::load" and the file as extra: "Can't open file", "Incomplete RIF"
    // (no F or T, or a file without N), "Unknown RIF type"; the record errors
    // of rif_records.h; Ex_Arg for an address that does not parse.
    void load(const string& file, const addr& self);

    int32_t created = 0;
    addr from;
    addr to;
    unsigned char type = RIF_NONE;
    string name;
    string description;
    string flags;
    std::vector<addr> relay_path;
};

// Writes a whole tail for r behind what the file holds, with self as the
// only path node; texts longer than a reader accepts are cut to fit.
// Ex_Fail ("write_tail", "file too large for a RIF", file name) when the
// content does not fit the 32-bit trailer; the record errors otherwise.
void write_tail(const rif& r, rif_stream& stream, const addr& self);

// Appends a 'P' record naming self to an existing RIF. Ex_Fail with where
// "add_path_to_rif" and the file as extra: "Can't open file", "Can't sync
// file"; the trailer errors of seek_to_tail.
void add_path_to_rif(const string& file, const addr& self);

// Cuts an existing RIF back to its carried content. Ex_Fail with where
// "unpack_rif" and the file as extra: "Can't open file", "Can't set file
// size", "Can't sync file"; the trailer errors of seek_to_tail.
void unpack_rif(const string& file);

// The type names: "File"/"F" 1, "Mail"/"M" 2, any letter case. An unknown
// name writes the error line "Unknown RIF type: " + name and gives 0.
unsigned char rif_type_value(const string& name);
// "File", "Mail", or "NOP" for 0; another code writes the error line
// "Unknown RIF type value!" and gives "NOP".
string rif_type_name(unsigned char type);
