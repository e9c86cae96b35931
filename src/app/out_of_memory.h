// What a failed allocation of the containers does: "out of memory" on
// standard error and in the log (with every line of the run before it), and
// the process ends at once with status 1.
#pragma once

// Makes every failing operator new write the line and end the process.
void install_out_of_memory_handler();
