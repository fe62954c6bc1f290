// The install script an archive carries as its main-header comment.
#pragma once

#include "shell/program_table.h"

namespace kel {

constexpr int kScriptSize = 2048;

// Fills entry (and the origin line, program and batch directories) from the script
// in comment. 0 when the script set DIR; -1 without a script or without DIR.
int parse_install_script(ProgramEntry& entry, const char* comment);

}  // namespace kel
