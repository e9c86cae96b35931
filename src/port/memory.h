// Platform layer: how the allocator treats memory, taken and given back.
#pragma once

#include <cstddef>

namespace port {

// Memory given back is kept for reuse (below 128 MiB) rather than returned
// to the system at once, so that a run does not pay again and again for new
// zeroed pages.
void keep_freed_memory();

// The heap is about to grow by about `bytes` (a large file read into many
// small records). That stretch, up to 64 MiB, is taken from the system at
// once rather than page by page as it is first touched, each page costing a
// page fault; where the system offers large pages (transparent huge pages
// on request) they are asked for. Below 8 MiB nothing is done: there the
// pages taken ahead cost more than the faults they save.
void expect_heap_growth(std::size_t bytes);

}  // namespace port
