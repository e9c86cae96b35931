// What a RIP passed on by this node carries of it: one more hop, the main
// address at the front of its path and every own address in its seen-by list.
#pragma once

#include "store/rip.h"

void add_this_node(rip& r);
