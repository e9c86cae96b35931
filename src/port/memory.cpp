// The allocator's treatment of freed memory; see memory.h.
#include "port/memory.h"

#include <malloc.h>

namespace port {

void keep_freed_memory() {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace port
