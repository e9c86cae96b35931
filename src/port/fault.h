// Platform layer: fault injection for the crash tests.
//
// In a build with VASK_FAULTS (a CMake option, off by default) every call
// of port/ that changes the file system passes a fault point first. The
// environment then decides:
//   VASK_FAULT_AT=N        the N-th point (from 1) ends the process at once,
//                          as SIGKILL does: nothing buffered is written.
//   VASK_FAULT_KINDS=k,... only points of these kinds count (create, write,
//                          sync, rename, unlink, mkdir); all by default.
//   VASK_FAULT_COUNT=file  the number of points passed is written to file
//                          when the process ends normally.
//   VASK_FAULT_NO_SLEEP=1  sleeps (the waits for a busy mailer) return at
//                          once, so a test reaches the points after them.
// Without VASK_FAULTS the points are empty and compile to nothing.
#pragma once

namespace port {

enum class fault_kind { create, write, sync, rename, unlink, mkdir };

#ifdef VASK_FAULTS
void fault_point(fault_kind kind);
bool fault_skips_sleeps();
#else
inline void fault_point(fault_kind) {}
inline bool fault_skips_sleeps() { return false; }
#endif

}  // namespace port
