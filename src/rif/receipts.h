// Receipts under way, kept in the journal "Receive.Pnd" of the home
// directory. A received RIF's content is made ready under a scratch name
// beside its target, the receipt is recorded, the content renamed to the
// target and only then the RIF deleted. A run killed after the rename finds
// the record and the target in place: the RIF was received already and is
// only deleted, so nothing arrives twice.
#pragma once

#include <map>
#include <string>

#include "core/journal.h"
#include "text/string.h"

namespace receipts {

// The receipts of one run: the journal and the receipts an earlier run
// finished but for deleting the RIF (RIF name -> target and journal line).
// The application owns it and puts it in use for the run; without one in use
// nothing is recorded.
struct book {
    struct finished_receipt {
        string target;
        int number;
    };
    journal under_way;
    std::map<std::string, finished_receipt> finished;
};
void use(book* run_book);

// Opens the journal in dir for this run and takes in what an earlier run
// left: the receipts whose RIF and target both still exist.
void open(const string& dir);
// The target an earlier run received the RIF `file` as; false when none.
// The caller deletes the RIF: the receipt counts as done.
bool received_before(const string& file, string& target);
// Records that `file` is being received as `target`; durable when it
// returns. Its number for done(), -1 while no journal is open.
int record(const string& file, const string& target);
void done(int number);
// Writes back the receipts still open, for the next run.
void settle();

}  // namespace receipts
