// DOS process services: the environment and Load and Execute Program.
#pragma once

#include <optional>
#include <string>

namespace kel::platform {

// The DOS environment as the installer sees it. COMSPEC is always there: the
// host's value, or /bin/sh, as DOS always supplies its command interpreter.
std::optional<std::string> dos_getenv(const char* name);

// This platform's switch character ('-' here, '/' on DOS).
char dos_switch_char();

// Runs program with the command tail (arguments already split by the caller) in the
// current drive's current directory and waits for it. The terminal is handed to the
// program while it runs. Returns its exit status, or -1 when it could not be started.
int dos_exec(const std::string& program, const std::string& switch_arg, const std::string& command_text);

}  // namespace kel::platform
