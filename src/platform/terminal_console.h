// The console on a real terminal: renders the video buffer with ANSI sequences and
// decodes the terminal's keys. Standard input that is no terminal gives its bytes
// as keys, so answers can be piped in.
#pragma once

#include <memory>

#include "platform/console_backend.h"

namespace kel::platform {

std::unique_ptr<ConsoleBackend> make_terminal_console();

}  // namespace kel::platform
