// Platform layer: how the allocator treats memory, taken and given back.
#pragma once

#include <cstddef>

namespace port {

// Memory given back is kept for reuse (below 128 MiB) rather than returned
// to the system at once, so that a run does not pay again and again for new
// zeroed pages.
void keep_freed_memory();

// The heap is about to grow by about `bytes` (a large file read into many
// small records). Where the system offers large pages (transparent huge
// pages on request) that stretch, up to 64 MiB, is marked for them, so it
// is touched in 2 MiB steps instead of 4 KiB ones, each of which costs a
// page fault. Below 8 MiB nothing is marked: there the zeroing of whole
// large pages costs more than the faults it saves.
void expect_heap_growth(std::size_t bytes);

}  // namespace port
