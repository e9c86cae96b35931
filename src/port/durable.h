// Platform layer: making written data survive a kill or a power cut, and
// the one rename that replaces its target.
//
// Every call returns 0 or the errno of the failing system call and never
// throws. Names may use '\' or '/' as separators.
#pragma once

#include <cstdio>
#include <string>

namespace port {

// Flushes the stream and makes its data durable (fsync); the stream stays
// open.
int sync_stream(FILE* f);

// Makes everything written so far to the file system that holds `name`
// durable (syncfs), files written by other programs included.
int sync_file_system(const std::string& name);

// Renames `from` to `to` in one step, replacing `to` when it exists: a
// reader sees the old file or the new one, never neither.
int replace_file(const std::string& from, const std::string& to);

}  // namespace port
