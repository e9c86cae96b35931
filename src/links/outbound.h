// Handing a file to the mailer: one line "^" + absolute file name appended
// to the list of files for the destination, in one outbound layout each.
// A layout whose configuration is empty is skipped. Each throws Ex_Fail when
// its list cannot be opened.
#pragma once

#include "addr/addr.h"
#include "text/string.h"

// file: the absolute name; hold: the held flavour instead of the direct one.
void BinkAttach(const string& file, const addr& to, bool hold);
void HPFSAttach(const string& file, const addr& to, bool hold);
void TMailAttachFAT(const string& file, const addr& to, bool hold);
void TMailAttachHPFS(const string& file, const addr& to, bool hold);
