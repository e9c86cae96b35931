// The application object: owns everything one run works with and carries
// out the command words, the processing pass and the clean-up.
#pragma once

#include "text/string.h"

class VaskApp {
public:
    VaskApp() = default;
    ~VaskApp() = default;
    VaskApp(const VaskApp&) = delete;
    VaskApp& operator=(const VaskApp&) = delete;

    void run(int argc, char** argv);
    void do_scan(bool announce_now, bool ping_now);
    void off_command(const string& address_text);

private:
    struct run_request {
        bool default_scan = true;
        bool scan = false;
        bool announce_now = false;
        bool ping_now = false;
    };
    run_request walk_words(int argc, char** argv);
    void send_command(const string& file, const string& address_text, bool kill);
};

void print_help();
