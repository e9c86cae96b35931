// A journal of work promised but perhaps not done. Before a step that a kill
// could leave half done (a file moved where only an attachment makes it
// leave), a line saying what must follow is appended to the journal and made
// durable; once the work is done the line is marked done. Lines still open
// at the end of a run (the run was killed, or the work has to wait) are
// carried to the next run, which reads them back and finishes the work.
//
// A line is a list of fields, written separated by tabs; a field must hold
// no control character.
#pragma once

#include <vector>

#include "text/string.h"

class journal {
public:
    using fields = std::vector<string>;

    // Reads the lines an earlier run left open in `name` (none when the file
    // is missing); records then go to that file. Ex_Errno when it exists
    // and cannot be read.
    void open(const string& name);
    bool is_open() const { return !name_.empty(); }

    // The lines read by open(), numbered from 0 as for done(); each stays
    // open until marked done.
    std::vector<fields> carried() const;

    // Appends a line, durable when it returns; its number for done(). A
    // closed journal records nothing and gives -1. Ex_Fail for a field with
    // a control character, Ex_Errno when the journal cannot be written.
    int record(const fields& line);
    // The same, unless an identical line is open: then its number.
    int record_once(const fields& line);
    // record_once for several lines, with one durable write; their numbers,
    // in order.
    std::vector<int> record_all_once(const std::vector<fields>& lines);
    // The number of an open line identical to `line`, or -1.
    int find_open(const fields& line) const;
    // Marks the line done; -1 is ignored.
    void done(int number);

    // Rewrites the journal with the lines still open, or removes it when
    // none is. Ex_Errno when it cannot be written; the old file then stays.
    void settle();

private:
    // Appends the lines, durable when it returns.
    void append(const std::vector<fields>& lines);

    struct entry {
        fields line;
        bool done;
    };
    string name_;
    size_t carried_count_ = 0;
    std::vector<entry> entries_;
};
