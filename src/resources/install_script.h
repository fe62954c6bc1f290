// The install script an archive carries as its main-header comment: lines of
// "#KEYWORD value", read into a record of values that the shell applies.
#pragma once

#include <cstdint>

namespace kel {

constexpr int kScriptSize = 2048;

// What a script says; a keyword it does not give stays null (or size_given false).
// A keyword given more than once keeps its last value. The texts are cleaned as
// the keyword asks and point into the parser's own copy of the script, which the
// next parse overwrites.
struct ScriptValues {
  const char* origin = nullptr;             // ORIG: the line at the top of the menu
  const char* program_directory = nullptr;  // PRGDIR
  const char* batch_directory = nullptr;    // BATDIR
  const char* dir = nullptr;                // DIR: the subdirectory below the program directory
  const char* batch = nullptr;              // BATCH: the start batch file
  const char* desc = nullptr;               // DESC: the menu's description
  const char* confect = nullptr;            // CONFECT: the file that receives the code
  const char* title = nullptr;              // TITLE
  const char* exec = nullptr;               // EXEC: the command run after the install
  uint32_t size = 0;                        // SIZE, in bytes (the script gives kilobytes)
  bool size_given = false;
};

// Reads the script in comment (the first kScriptSize bytes). False when the
// comment holds no script (it does not start with '#').
bool parse_install_script(const char* comment, ScriptValues& values);

}  // namespace kel
