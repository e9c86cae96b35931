// The errno-to-exception helper; see exceptions.h.
#include "text/exceptions.h"

void throw_if_errno(int err, const string& where, const string& what) {
    if (err != 0) throw Ex_Errno(where, what, err);
}
