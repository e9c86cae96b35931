// Copying and moving files. A copy takes the file's data and its extended
// attributes and never replaces an existing target; a move renames where the
// file system can and otherwise copies and deletes.
#pragma once

#include "text/string.h"

// Copies `from` to the new file `to`. Failure (an existing target included,
// which stays unchanged) raises Ex_Errno with where "Do_Copy", what
// "DosCopy error copying <from> to <to>" and the errno as extra.
void Do_Copy(const string& from, const string& to);

// Moves or renames `from` to `to`, never over an existing target. When the
// rename fails (another file system, an existing target, ...) the file is
// copied as by Do_Copy (whose errors pass through) and `from` deleted; a
// failing delete raises Ex_Fail with where "vask_rename", what "Can't unlink"
// and extra `from`, and the copy stays in place.
void vask_rename(const string& from, const string& to);
