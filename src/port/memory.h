// Platform layer: how the allocator treats memory, taken and given back.
#pragma once

namespace port {

// Memory given back is kept for reuse (below 128 MiB) rather than returned
// to the system at once, so that a run does not pay again and again for new
// zeroed pages. The first 64 MiB of the heap are also reserved for large
// pages where the system offers them (transparent huge pages on request):
// a run that reads a large route base then touches its memory in 2 MiB
// steps instead of 4 KiB ones, each of which costs a page fault.
void keep_freed_memory();

}  // namespace port
