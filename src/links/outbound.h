// Handing a file to the mailer: one line "^" + absolute file name appended
// to the list of files for the destination, in one outbound layout each.
// A layout whose configuration is empty is skipped. Each throws Ex_Fail when
// its list cannot be opened.
//
// The Binkley-style mailer holds a busy flag "<list name>.bsy" beside a
// node's lists while it is in session with that node, and rewrites or
// removes the lists when the session ends: a line appended meanwhile would
// be lost. BinkAttach therefore takes that flag itself (created exclusively)
// around the append, waiting up to BUSYWAIT seconds while the mailer holds
// it, and throws Ex_Busy, appending nothing, when it stays held.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "links/busy_flag.h"
#include "text/string.h"

// file: the absolute name; hold: the held flavour instead of the direct one.
void BinkAttach(const string& file, const addr& to, bool hold);
void HPFSAttach(const string& file, const addr& to, bool hold);
void TMailAttachFAT(const string& file, const addr& to, bool hold);
void TMailAttachHPFS(const string& file, const addr& to, bool hold);

// The lists an attachment for `to` is appended to, one for each configured
// layout, in the order deliver() serves them.
std::vector<string> attachment_lists(const addr& to, bool hold);
