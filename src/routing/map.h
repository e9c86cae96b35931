// The route map: with MAP set, every accepted AD RIP is filed into a tree
// below the map directory named after the advertised address (MAPFORMAT),
// so the operator can see which advertisements built the current routes.
#pragma once

#include "addr/addr.h"
#include "fs/file_ops.h"
#include "text/string.h"

// The mapped file's name below the map directory: format filled with ad's
// domain, zone, net, node and point and the RIP's path, in this order. Only
// "%s" (up to six) and "%%" are accepted; any other conversion throws Ex_Arg
// naming MAPFORMAT. A domain holding '/', '\' or ".." throws Ex_Arg too: it
// comes from the network and must not lead outside the map directory.
string map_name(const string& format, const addr& ad, const string& path);

// Copies the RIP file at path (as the intake built it) to its mapped name,
// '*' written as '$', replacing an earlier file of that name; the file stays
// at path for the intake to delete. Throws Ex_Arg (map_name) or the
// exceptions of Do_Copy.
void map_ad(const string& path, const addr& ad);

// map_ad over the given file services.
void map_ad_with(const file_ops& ops, const string& path, const addr& ad);
