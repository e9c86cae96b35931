// RIP bundle intake: each "*.riz" of a directory is unpacked by UNZIPCMD into
// the home directory (the current directory), deleted, and the RIPs it held
// are processed at once.
#include "app/config.h"
#include "app/filer.h"
#include "app/output.h"
#include "app/run_state.h"
#include "app/vask_app.h"
#include "port/files.h"
#include "port/process.h"

void VaskApp::take_bundles(const string& dir) {
    filer found(dir, "*.riz");
    for (; found.valid(); found.next()) {
        string bundle = dir + "/" + found.name();
        // The bundle's name comes from the network and the member pattern must
        // reach unzip unexpanded: both are quoted for the shell.
        string command = cfg.UNZIPCMD + " " +
                         port::shell_quote(port::native(bundle.c_str())).c_str() + " " +
                         port::shell_quote("ri*.ri?").c_str();
        print_debug("Executing " + command);
        if (port::run_shell(command.c_str()) != 0) {
            print_error("Error executing " + command);
        } else {
            print_debug("Deleting " + bundle);
            if (port::remove_file(bundle.c_str()) != 0) print_error("Error deleting " + bundle);
        }
        scan_rips(".");
        if (stop_requested) break;
    }
}
