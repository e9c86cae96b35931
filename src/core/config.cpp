// The configuration record; see config.h.
#include "core/config.h"

config_record cfg;
