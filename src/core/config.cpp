// The configuration record; see config.h.
#include "core/config.h"
#include "core/home_files.h"

config_record cfg;

string received_directory() {
    return cfg.RECEIVED.empty() ? home_files::path(home_files::received) : cfg.RECEIVED;
}
