// Comparison of FTN domain names, the rules of strings with comparison code 2
// (address domains): each side is split at its first '.' into a first label
// and a rest, both lowered; when either side has no rest only the first
// labels count. So "fidonet", "FidoNet" and "fidonet.org" are equal, while
// "fidonet.org" and "fidonet.net" differ.
#pragma once

#include "text/string.h"

bool domain_equal(const string& a, const string& b);
bool domain_below(const string& a, const string& b);
