// The configuration record; see config.h.
#include "core/config.h"

config_record cfg;

string received_directory() { return cfg.RECEIVED.empty() ? cfg.DIR + "/received" : cfg.RECEIVED; }
