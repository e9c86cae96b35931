// The console stream; see console.h.
#include "port/console.h"

#include <cstdio>

namespace port {

void buffer_console() {
    static char buffer[1 << 16];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
}

}  // namespace port
