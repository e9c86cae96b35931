// Platform layer: the stop signals.
//
// SIGINT, SIGTERM and SIGQUIT (the interrupt, termination and break keys)
// ask the run to stop: their handler only sets a flag, which the main loop
// polls. The handler is installed without SA_RESTART, so a sleep or wait in
// progress returns early. SIGUSR1 and SIGUSR2 are ignored, and so is SIGPIPE:
// a console or log whose reader went away makes the write fail (and the
// failure is ignored) instead of ending the run halfway through its work.
#pragma once

#include <csignal>

namespace port {

// Installs the handlers; from then on each stop signal sets *flag to 1.
// REQUIRES: flag points to storage that lives for the rest of the process.
void install_stop_signals(volatile std::sig_atomic_t* flag);

}  // namespace port
