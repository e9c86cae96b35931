// Platform layer: the console stream.
#pragma once

namespace port {

// Standard error, where every message goes, is written in blocks rather
// than a write per line. The buffer goes out at exit, before a program is
// started and before a wait (see process.h).
void buffer_console();

}  // namespace port
