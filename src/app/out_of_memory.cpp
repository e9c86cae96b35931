// The allocation failure handler; see out_of_memory.h.
#include "app/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/output.h"

namespace {

[[noreturn]] void out_of_memory() {
    std::fputs("out of memory\n", stderr);
    std::fflush(stderr);
    log_last_words("out of memory");
    // Skips exit handlers and destructors, which might allocate again. Returning instead would
    // make operator new try again, endlessly.
    std::_Exit(1);
}

}  // namespace

void install_out_of_memory_handler() { std::set_new_handler(out_of_memory); }
