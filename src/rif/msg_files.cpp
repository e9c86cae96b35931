// Numbered message names; see msg_files.h.
#include "rif/msg_files.h"

#include <cctype>

#include "core/filer.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// Picks numbered message names: the first request sets a counter from a directory scan, and each
// try then raises it until port::exists finds nothing under that name. The name is returned
// without creating a file.
const long max_msg_number = 999999999;
const int max_tries = 1000;

// The name's leading decimal number, 0 when it has none or it is too big.
long leading_number(const char* name) {
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*name)); ++name) {
        n = n * 10 + (*name - '0');
        if (n > max_msg_number) return 0;
    }
    return n;
}

msg_numbering process_numbering;

}  // namespace

long highest_msg_number(const string& dir) {
    long value = 1;
    for (filer f(dir, "*.msg"); f.valid(); f.next()) {
        long n = leading_number(f.name().c_str());
        // The result may be a taken number: 3.msg followed by 4.msg gives 4. new_name raises the
        // counter first, so it tries 5.
        if (value < n) value = n + 1;
    }
    return value;
}

string msg_numbering::new_name(const string& dir) {
    if (counter_ == -1) counter_ = highest_msg_number(dir);
    for (int i = 0; i < max_tries; ++i) {
        string candidate;
        // A failed try uses up its number too, so a call after the exception goes on from there.
        candidate.print("%s/%ld.msg", dir.c_str(), ++counter_);
        if (!port::exists(candidate.c_str())) return candidate;
    }
    throw Ex_Fail("new_msg_name", "I'm tired to search for new msg name", "):(");
}

string new_msg_name(const string& dir) { return process_numbering.new_name(dir); }
