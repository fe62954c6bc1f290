// The console on a real terminal: renders the video buffer with ANSI sequences and
// decodes the terminal's keys. Standard input that is no terminal gives its bytes
// as keys, so answers can be piped in.
#pragma once

#include <memory>

#include "platform/linux/console_backend.h"

namespace kel::platform {

// end_text_with_line_feed: at shutdown, teletype text that did not end with a
// line feed gets one (the installer's direct mode, so a shell prompt starts on
// a line of its own).
std::unique_ptr<ConsoleBackend> make_terminal_console(bool end_text_with_line_feed = false);
// Why the console refused the installer a text screen ("standard output is no
// terminal", "the terminal is 60x20"), or null when it was not asked or gave one.
const char* terminal_refusal();
// The size of the terminal on standard output; false when it is no terminal.
bool terminal_size(int& columns, int& rows);

}  // namespace kel::platform
