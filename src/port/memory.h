// Platform layer: how the allocator treats memory, taken and given back.
#pragma once

#include <cstddef>

namespace port {

// Memory given back is kept for reuse (below 128 MiB) rather than returned
// to the system at once, so that a run does not pay again and again for new
// zeroed pages. It must run first, before anything else takes memory: the
// stretch expect_file_records takes is kept only under its settings.
void keep_freed_memory();

// A text file of file_bytes is about to be read into many small records
// (a large route base): the heap grows by about three times its size. That
// stretch, up to 64 MiB, is taken from the system at once rather than page
// by page as it is first touched, each page costing a page fault; where the
// system offers large pages (transparent huge pages on request) they are
// asked for. Below 8 MiB nothing is done: there the pages taken ahead cost
// more than the faults they save. The sanitizer build leaves the allocator
// alone.
void expect_file_records(std::size_t file_bytes);

}  // namespace port
