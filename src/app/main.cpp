// Process entry: signals, configuration, home directory, then one run of
// the application object. The statistics lines follow at process end.
#include <cstdio>
#include <cstdlib>

#include "core/config.h"
#include "app/config_reader.h"
#include "app/directory_roles.h"
#include "text/exceptions.h"
#include "app/out_of_memory.h"
#include "core/output.h"
#include "core/run_state.h"
#include "app/vask_app.h"
#include "port/console.h"
#include "port/files.h"
#include "port/memory.h"
#include "port/signals.h"
#include "port/time_zone.h"
#include "text/path.h"

namespace {

void statistics_at_exit() { print_stats(); }

// A configuration that cannot be used ends the run before any work.
template <typename Step>
bool configured(Step step) {
    try {
        step();
        return true;
    } catch (const General_Ex& e) {
        std::fprintf(stderr, "Setup loader failed\nException in %s: %s (%s)\n",
                     e.where.c_str(), e.what.c_str(), e.extra.c_str());
        std::fprintf(stderr, "Can't configure self, stopped.\n");
        exit_code |= exit_fatal;
        return false;
    }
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

}  // namespace

int main(int argc, char** argv) {
    install_out_of_memory_handler();
    port::settle_time_zone();
    port::buffer_console();
    port::keep_freed_memory();
    port::install_stop_signals(&stop_requested);
    std::atexit(statistics_at_exit);
    if (!configured(parse_config)) return exit_code;
    enter_home_directory();
    if (!configured(check_received_directory)) return exit_code;
    VaskApp app;
    // The end-of-run work comes before the report of what stopped the run.
    report_fatal([&] {
        try {
            app.run(argc, argv);
        } catch (const General_Ex&) {
            app.finish();
            throw;
        }
        app.finish();
    });
    return exit_code;
}
