// A console for tools and scripts: text goes to standard output, there is no
// keyboard (every wait ends as Esc), and the screen is never shown.
#pragma once

#include <memory>

#include "platform/linux/console_backend.h"

namespace kel::platform {

std::unique_ptr<ConsoleBackend> make_batch_console();

}  // namespace kel::platform
