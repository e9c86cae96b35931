// Process-wide run state; see run_state.h.
#include "core/run_state.h"

int exit_code = 0;
volatile std::sig_atomic_t stop_requested = 0;
