// The run: lock, links, route base, command words in order, then the
// processing pass unless only commands were asked for.
#include "app/vask_app.h"

#include <vector>

#include "addr/addr.h"
#include "app/config.h"
#include "app/lock.h"
#include "app/output.h"
#include "app/run_state.h"
#include "port/process.h"

namespace {

// Calls step; a General_Ex is written as the error line headline and the
// exception, and bits are OR-ed into the exit code.
template <typename Step>
bool guarded(const char* headline, int bits, Step step) {
    try {
        step();
        return true;
    } catch (const General_Ex& e) {
        if (headline) print_error(headline);
        print_exception(e);
        exit_code |= bits;
        return false;
    }
}

}  // namespace

// The words after the program name, left to right, compared in small
// letters; file names and addresses keep their case.
VaskApp::run_request VaskApp::walk_words(int argc, char** argv) {
    std::vector<string> args(argv + 1, argv + argc);
    run_request request;
    size_t i = 0;
    auto next_is_option = [&] { return i < args.size() && args[i][0] == '-'; };
    while (i < args.size()) {
        string word = lower(args[i++]);
        if (word == "send") {
            request.default_scan = false;
            string option;
            if (next_is_option()) option = lower(args[i++]).substr(1, 0);
            if (args.size() - i < 2) {
                print_error("No filename or address for SEND command given");
                exit_code |= exit_command_arguments;
                break;
            }
            string file = args[i], address = args[i + 1];
            i += 2;
            bool kill = option == "kill" || option == "k";
            guarded("Send failed", exit_command_failed,
                    [&] { send_command(file, address, kill); });
        } else if (word == "off" || word == "lost") {
            request.default_scan = false;
            if (next_is_option()) ++i;
            if (i >= args.size()) {
                print_error("No address for OFF command given");
                exit_code |= exit_command_arguments;
                break;
            }
            string address = args[i++];
            guarded("Off failed", exit_command_failed, [&] { off_command(address); });
        } else if (word == "help" || word == "-?" || word == "-h") {
            request.default_scan = false;
            print_help();
        } else if (word == "scan" || word == "toss" || word == "in") {
            request.scan = true;
        } else if (word == "announce" || word == "ann") {
            request.scan = request.announce_now = true;
        } else if (word == "ping") {
            request.scan = request.ping_now = true;
        }
    }
    return request;
}

void VaskApp::run(int argc, char** argv) {
    ilock lock("TheVask.!!!");
    print_notice("Vask - FTN Automatic Routing System, Version 28");
    if (stop_requested) return;
    while (!lock.is_locked()) {
        print_notice("Other VASK works on this machine, sleeping...");
        port::sleep_seconds(30);
        lock.lock();
        if (stop_requested) return;
    }

    run_request request = walk_words(argc, argv);
    if (request.default_scan || request.scan) {
        guarded("Main processor failed", exit_processing,
                [&] { do_scan(request.announce_now, request.ping_now); });
    }
}

void VaskApp::send_command(const string& file, const string& address_text, bool kill) {
    addr to(address_text);
    throw Ex_Fail("send_file", "Sending files through routes is not available in this build",
                  file);
}

void VaskApp::off_command(const string& address_text) {
    addr lost(address_text);
    print_notice("Processing route loss for " + lost.to_string());
}

void VaskApp::do_scan(bool announce_now, bool ping_now) {}

void print_help() {
    static const char* const lines[] = {
        "",
        "Commands:",
        "",
        "    send [-kill] <filename> <addr> - sends file via VASK links",
        "                                     -kill can be abbreviated to -k",
        "",
        "    off <addr>                     - Report/process routing loss",
        "",
        "    scan                           - process incoming pips/rifs (DEFAULT)",
        "",
        "    announce                       - reannounce self",
        "                                     Not too frequent, please!",
        "                                     Vask does it automatically too.",
        "",
        "    ping                           - ping 'em now",
        "",
        "    help                           - print this",
    };
    print_notice("VASK command syntax is: vask {command flags args}...");
    for (const char* line : lines) print_info(line);
}
