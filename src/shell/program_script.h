// An archive's install script applied: the program's entry, and the installer's
// origin line and directories, which the last script read decides.
#pragma once

#include "resources/install_script.h"
#include "shell/program_table.h"

namespace kel {

// Sets what the script in comment gives: the entry's texts (lasting copies) and
// size, the origin line, and the program and batch directories (composed). An
// entry without a title is titled with its name. 0 when the entry then has a
// DIR; -1 without a script or without DIR. A DIR, PRGDIR or BATDIR value that
// no DOS path can hold is passed over with message 108. The script is read into
// work (kScriptSize + 1 bytes, or comment's own buffer, which it then overwrites).
int apply_install_script(ProgramEntry& entry, const char* comment, char* work);

// The same in a buffer of the parser's own (a program that does not call it,
// as the DOS engine, carries no such buffer).
inline int apply_install_script(ProgramEntry& entry, const char* comment) {
  static char work[kScriptSize + 1];
  return apply_install_script(entry, comment, work);
}

}  // namespace kel
