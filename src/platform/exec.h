// DOS process services: the environment and Load and Execute Program.
#pragma once

#include <cstddef>

namespace kel::platform {

// The DOS environment as the installer sees it, the value into a buffer of size
// bytes; false when the variable is missing or its value does not fit. COMSPEC
// is always there: the host's value, or /bin/sh, as DOS always supplies its
// command interpreter.
bool dos_getenv(const char* name, char* value, size_t size);

// This platform's switch character ('-' here, '/' on DOS).
char dos_switch_char();

// Runs program with the command tail (arguments already split by the caller) in the
// current drive's current directory and waits for it. The terminal is handed to the
// program while it runs. Returns its exit status, or -1 when it could not be started.
int dos_exec(const char* program, const char* switch_arg, const char* command_text);

}  // namespace kel::platform
