// The process-wide "routes changed" flag; see routes_changed.h.
#include "store/routes_changed.h"

bool routes_changed = false;
