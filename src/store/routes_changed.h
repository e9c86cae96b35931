// Set when an advertisement or a route loss changed the route base in this
// run; the processing pass then writes the flag file and the route file.
#pragma once

extern bool routes_changed;
