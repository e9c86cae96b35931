// The exceptions every module throws. Handlers catch General_Ex (and so its
// kinds); Nomem_Ex is never caught and ends the process.
#pragma once

#include <array>
#include <cstdio>

#include "text/string.h"

class Empty_Ex {};

class Nomem_Ex : public Empty_Ex {};

class General_Ex : public Empty_Ex {
public:
    General_Ex(const string& where, const string& what, const string& extra)
        : where(where), what(what), extra(extra) {}
    string where;
    string what;
    string extra;
    // The system error number that extra shows, 0 when it shows none.
    long system_error = 0;
};

// Malformed input: bad address, bad mask, bad format.
class Ex_Arg : public General_Ex {
public:
    using General_Ex::General_Ex;
};

// A failed system or file call; extra holds the error number in decimal.
// An error line adds the system's words for it (system_error). A few callers
// carry another number the same way (a page, an offset, an exit status):
// they make it with plain_number, and it is shown as it is.
class Ex_Errno : public General_Ex {
public:
    Ex_Errno(const string& where, const string& what, long error_number)
        : General_Ex(where, what, decimal_text(error_number).data()) {
        system_error = error_number;
    }

    static Ex_Errno plain_number(const string& where, const string& what, long number) {
        Ex_Errno e(where, what, number);
        e.system_error = 0;
        return e;
    }

private:
    static std::array<char, 24> decimal_text(long n) {
        std::array<char, 24> text{};
        std::snprintf(text.data(), text.size(), "%ld", n);
        return text;
    }
};

// An operation that failed to complete.
class Ex_Fail : public General_Ex {
public:
    using General_Ex::General_Ex;
};

// Unexpected end of a file (also "not found" for lookups).
class Ex_EOF : public General_Ex {
public:
    using General_Ex::General_Ex;
};

// Throws Ex_Errno(where, what, err) when err is not 0: the one place that
// turns a failed platform call into a reportable error.
void throw_if_errno(int err, const string& where, const string& what);
