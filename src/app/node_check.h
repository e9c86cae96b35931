// `vask check`: reads the node's files as a run reads them (vask.cfg,
// links.cfg, links.dat, the *.ad and *.ap files, RIP_Base) and looks at the
// directories the configuration names, without a pass and without writing
// anything. Every problem is a warning or an error line naming its file and
// line.
#pragma once

#include <vector>

#include "text/string.h"

// REQUIRES: the configuration read (parse_config), the home directory
// entered. words: the command line, whose words other than check are not
// carried out. Answers exit_command_failed when any warning or error line
// was written in this process (the configuration's own included), else 0.
int check_node(const std::vector<string>& words);
