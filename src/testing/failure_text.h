// Test support: the one-line text of the General_Ex a call throws, as
// print_exception writes it ("where: what (extra)"), or "no error".
#pragma once

#include <string>

#include "text/exceptions.h"

namespace failure_testing {

template <typename Call>
std::string failure_of(Call call) {
    try {
        call();
    } catch (const General_Ex& e) {
        return std::string(e.where.c_str()) + ": " + e.what.c_str() + " (" + e.extra.c_str() + ")";
    }
    return "no error";
}

}  // namespace failure_testing
