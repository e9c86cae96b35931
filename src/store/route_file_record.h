// What the route file was last written with. Besides a change of routes, a
// change of the settings that shape the route file (ROUTELINE, VIASELF,
// STRIPDOMAIN, the prefix and suffix names, the node's addresses ...) or a
// route file that has gone makes the processing pass write it again. The
// settings are kept, as text, in a record file beside "Routes.Chg".
#pragma once

#include "text/string.h"

// The settings that shape the route file: one "KEYWORD value" line each.
string route_file_settings();

// Whether the route file must be written though no route changed: it is
// configured and missing, or record does not hold today's settings (a
// missing or unreadable record included).
bool route_file_outdated(const string& record);

// Writes today's settings to record, once the route file is written from
// them. Throws Ex_Errno.
void record_route_file_settings(const string& record);
