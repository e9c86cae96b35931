// The allocator's treatment of memory; see memory.h.
#include "port/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace port {

namespace {

const std::size_t small_page = 4096;
const std::size_t large_page = 2u << 20;
const std::size_t piece = 3u << 20;  // below the mmap threshold: from the heap
const int most_pieces = 22;          // about 64 MiB
const int fewest_pieces = 3;         // about 8 MiB
// Heap bytes per byte of a route base file read into records.
const std::size_t heap_per_file_byte = 3;

// The heap is grown by the pieces, which lie end to end at its top; that
// stretch is marked for large pages, filled in with pages in one call (a
// page fault for each would cost far more) and handed back to the
// allocator, which keeps it (the trim threshold lies above it) and takes
// the memory that follows from it. Nothing is marked when the pieces are not
// contiguous. Either request may be refused by the system; it is then left
// out.
void reserve_heap(int pieces) {
    char* taken[most_pieces];
    int got = 0;
    bool contiguous = true;
    for (; got < pieces; ++got) {
        taken[got] = static_cast<char*>(std::malloc(piece));
        if (!taken[got]) break;
        if (got > 0 && (taken[got] < taken[got - 1] ||
                        taken[got] - taken[got - 1] > static_cast<std::ptrdiff_t>(piece + 64)))
            contiguous = false;
    }
    if (got == pieces && contiguous) {
        auto lo = reinterpret_cast<std::uintptr_t>(taken[0]);
        auto hi = reinterpret_cast<std::uintptr_t>(taken[pieces - 1]) + piece;
        std::uintptr_t from = (lo + large_page - 1) & ~(large_page - 1);
        std::uintptr_t to = hi & ~(large_page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        const std::uintptr_t first_page = (lo + small_page - 1) & ~(small_page - 1);
        const std::uintptr_t last_page = hi & ~(small_page - 1);
        if (last_page > first_page)
            madvise(reinterpret_cast<void*>(first_page), last_page - first_page,
                    MADV_POPULATE_WRITE);
#endif
    }
    while (got > 0) std::free(taken[--got]);
}

}  // namespace

void keep_freed_memory() {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

void expect_file_records(std::size_t file_bytes) {
#ifndef VASK_SANITIZE
    const std::size_t pieces = file_bytes * heap_per_file_byte / piece;
    if (pieces >= fewest_pieces)
        reserve_heap(static_cast<int>(std::min<std::size_t>(pieces, most_pieces)));
#else
    (void)file_bytes;
#endif
}

}  // namespace port
