// POSIX implementation of signals.h.
#include "port/signals.h"

#include <initializer_list>

namespace port {

namespace {

volatile std::sig_atomic_t* stop_flag = nullptr;

// Async-signal-safe: one store, nothing else.
void on_stop_signal(int) {
    if (stop_flag != nullptr) *stop_flag = 1;
}

void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: interrupted sleeps end early
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_stop_signals(volatile std::sig_atomic_t* flag) {
    stop_flag = flag;
    for (int signal_number : {SIGINT, SIGTERM, SIGQUIT}) set_action(signal_number, on_stop_signal);
    set_action(SIGUSR1, SIG_IGN);
    set_action(SIGUSR2, SIG_IGN);
    set_action(SIGPIPE, SIG_IGN);
}

}  // namespace port
