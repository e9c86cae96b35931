// Names of files that travel in RIFs. The name record of a RIF comes from
// any node of the network: only its last component is used, it must make a
// plain file name, and a name already taken where the file lands is never
// replaced.
#pragma once

#include "text/string.h"

// The text after the last '\', '/' or ':' of a name.
string last_component(const string& name);

// Whether a last component can name a file of its own in a directory: not
// empty, ".", "..", longer than 255 characters or holding a control
// character.
bool usable_file_name(const string& last);

// dir + "/" + name when no entry of that name exists in dir, otherwise the
// first free name made of the stem, a counter and the extension
// ("a.txt" -> "a.1.txt", "a.2.txt" ...; "README" -> "README.1"), as a
// mailer names a second file of the same name in its inbound. Ex_Fail
// ("free_name", "No free name for <name>", dir) when 999 counters are taken.
string free_name(const string& dir, const string& name);
