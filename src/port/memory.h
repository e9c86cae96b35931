// Platform layer: how the allocator treats memory given back.
#pragma once

namespace port {

// Packing a bundle takes and frees a large compression state per member.
// Left to itself the C allocator maps each one afresh and hands it back to
// the system at once, so every member pays for new zeroed pages; kept
// (below 64 MiB) they are reused.
void keep_freed_memory();

}  // namespace port
