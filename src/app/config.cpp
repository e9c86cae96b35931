// The configuration record; see config.h.
#include "app/config.h"

config_record cfg;
