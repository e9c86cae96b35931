// Process entry: signals, configuration, home directory, then one run of
// the application object. The statistics lines follow at process end.
#include <cstdlib>
#include <vector>

#include "app/command_words.h"
#include "app/config_reader.h"
#include "app/directory_roles.h"
#include "app/node_check.h"
#include "app/out_of_memory.h"
#include "app/vask_app.h"
#include "core/config.h"
#include "core/output.h"
#include "core/run_state.h"
#include "port/console.h"
#include "port/files.h"
#include "port/memory.h"
#include "port/signals.h"
#include "port/time_zone.h"
#include "text/exceptions.h"
#include "text/path.h"

namespace {

void statistics_at_exit() {
    print_stats();
    log_exit_code(exit_code);
}

// A configuration that cannot be used ends the run before any work.
template <typename Step>
bool configured(Step step) {
    try {
        step();
        return true;
    } catch (const General_Ex& e) {
        print_fatal("Setup loader failed");
        print_fatal("Exception in " + e.where + ": " + e.what + " (" + e.extra + ")");
        print_fatal("Can't configure self, stopped.");
        exit_code |= exit_fatal;
        return false;
    }
}

// Help and version need no node: a configuration is read when there is one
// (for ANSI, CONSOLE and LOG), and nothing else is done.
int answer_information(const std::vector<string>& words) {
    try {
        parse_config();
    } catch (const General_Ex&) {
    }
    forget_early_lines();
    answer_information_words(words);
    return exit_code;
}

// A relative home directory is taken from the start directory, so names
// built as DIR + "/" + name stay right once it is entered.
void enter_home_directory() {
    start_directory = port::current_dir().c_str();
    const string dir = cfg.DIR;
    bool absolute = dir[0] == '/' || dir[0] == '\\';
    if (!absolute && dir != ".") cfg.DIR = start_directory + "/" + dir;
    if (dir.length() > 1 && dir[1] == ':') port::select_drive(dir[0]);
    port::change_dir(cfg.DIR.c_str());
}

// The end-of-run work comes before the report of what stopped the run.
void run_application(int argc, char** argv) {
    VaskApp app;
    report_fatal([&] {
        try {
            app.run(argc, argv);
        } catch (const General_Ex&) {
            app.finish();
            throw;
        }
        app.finish();
    });
}

}  // namespace

int main(int argc, char** argv) {
    install_out_of_memory_handler();
    port::settle_time_zone();
    port::buffer_console();
    port::keep_freed_memory();
    port::install_stop_signals(&stop_requested);
    std::atexit(statistics_at_exit);
    keep_early_lines();
    const std::vector<string> words = command_line_words(argc, argv);
    const run_kind kind = kind_of_run(words);
    if (kind == run_kind::information) return answer_information(words);
    const bool config_read = configured(parse_config);
    forget_early_lines();
    if (!config_read) return exit_code;
    enter_home_directory();
    if (kind == run_kind::check) {
        exit_code |= check_node(words);
        return exit_code;
    }
    if (!configured(check_received_directory)) return exit_code;
    run_application(argc, argv);
    return exit_code;
}
