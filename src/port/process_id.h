// The running process's id.
#pragma once

namespace port {

long process_id();

}  // namespace port
