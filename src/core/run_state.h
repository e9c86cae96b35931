// Process-wide run state: the exit code (an OR of the bits below) and the
// stop request set by the interrupt, break and termination signals.
#pragma once

#include <csignal>

enum exit_bits {
    exit_command_failed = 2,
    exit_command_arguments = 4,
    exit_mail_packer = 8,
    exit_fatal = 16,
    exit_processing = 64,
};

extern int exit_code;
extern volatile std::sig_atomic_t stop_requested;
