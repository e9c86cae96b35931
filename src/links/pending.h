// Attachments promised but perhaps not made yet, kept in the journal
// "Attach.Pnd" of the home directory. A step that leaves a file where only
// its attachment makes it leave (a RIF moved into the relay directory)
// promises it first; deliver() keeps every promise it fulfils and makes one
// of its own when the mailer keeps the node busy. What a killed run or a busy
// mailer left open is delivered again at the start of the next run (the same
// file attached twice is harmless, one never attached is lost).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "addr/addr.h"
#include "core/journal.h"
#include "text/string.h"

namespace pending_attachments {

// The journal of one run: the application owns it and puts it in use for
// the run (use); a test puts in a fresh one, or none. Without one in use
// nothing is recorded, as before open().
void use(journal* run_journal);

// Opens the journal in dir for this run. Until then nothing is recorded.
void open(const string& dir);
// Records that file (an absolute name) is to be delivered to `to`; durable
// when it returns. A promise already open for the same pair is reused. Its
// number, or -1 while no journal is open.
int promise(const addr& to, const string& file);
// promise() for several attachments at once, with one durable write; their
// numbers, in order.
std::vector<int> promise_each(const std::vector<std::pair<addr, string>>& wanted);
// The number of the promise open for the pair, or -1.
int promised(const addr& to, const string& file);
// The promise is fulfilled; -1 is ignored.
void kept(int number);

using delivery = std::function<void(const addr& to, const string& file)>;
// Hands every attachment an earlier run left open to deliver_to, when its
// file still exists; a missing file was sent (or never made: its input then
// waits). A line that cannot be read is reported and dropped.
void deliver_left_over(const delivery& deliver_to);
// Writes back the promises still open, for the next run.
void settle();

}  // namespace pending_attachments
