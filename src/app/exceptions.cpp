// The out-of-line parts of the exception classes: the error number of
// Ex_Errno as its extra text, and the errno-to-exception helper.
#include "app/exceptions.h"

namespace {

string decimal(long n) {
    string s;
    s.print("%ld", n);
    return s;
}

}  // namespace

Ex_Errno::Ex_Errno(const string& where, const string& what, long error_number)
    : General_Ex(where, what, decimal(error_number)) {}

void throw_if_errno(int err, const string& where, const string& what) {
    if (err != 0) throw Ex_Errno(where, what, err);
}
