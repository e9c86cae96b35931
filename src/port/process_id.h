// Process ids: the running process's, and whether another one still runs.
#pragma once

namespace port {

long process_id();
// Whether a process with that id exists (one of another user counts).
bool process_exists(long pid);

}  // namespace port
