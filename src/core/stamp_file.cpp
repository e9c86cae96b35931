// Time-stamp files; see stamp_file.h.
#include "core/stamp_file.h"

#include <cstdio>
#include <ctime>

#include "core/text_file.h"
#include "port/clock.h"
#include "port/files.h"
#include "text/exceptions.h"
#include "text/number.h"

// Keeps one number in a text file. Both functions hand their stream to a guard, so it is closed on
// every path out, exceptions included.
bool read_stamp_file(const string& name, long long& value) {
    FILE* f = port::open_stream(name.c_str(), "r");
    if (!f) return false;
    stream_guard guard(f);
    // Set before the load, so that a failed read still answers true with -1.
    value = -1;
    string text;
    try {
        text.load(f);
    } catch (const General_Ex&) {
        return true;
    }
    long long latest = static_cast<long long>(port::now()) + 86400;
    leading_number_in(text, 0, latest, value);
    return true;
}

void write_stamp_file(const string& name, long long value, const string& where) {
    FILE* f = open_text_file(name, "w", where, "Can't create file");
    stream_guard guard(f);
    std::fprintf(f, "%lld", value);
    // Closed by hand because buffered output may fail only now, and the guard's destructor drops
    // that error.
    throw_if_errno(guard.close(), where, "Can't write time stamp");
}
