// What a signal does to a running install. Ending signals (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) remove the unfinished output file, as Esc would, restore the
// terminal, and end the process by the same signal. Ctrl-Z (SIGTSTP) restores
// the terminal before the process stops; on continuing, the terminal is put back
// as the installer had it and the screen is painted again. A file-size limit
// (SIGXFSZ) is ignored, so a write that comes up short is a write error.
#pragma once

#include <cstddef>

namespace kel::platform {

void install_signal_handlers();

// The one output file open for writing: its host path is kept in a fixed buffer
// that the handler can reach (a path too long for it is not kept).
void output_file_opened(int handle, const char* host_path);
void output_file_closed(int handle);

// The terminal's side, set by the terminal console. Both run inside a signal
// handler: they may only use async-signal-safe calls.
struct TerminalHooks {
  void (*restore)() = nullptr;  // hands the terminal back as it was found
  bool (*resume)() = nullptr;   // takes it again after a stop; true when it did
};
void set_terminal_hooks(TerminalHooks hooks);

// True once after the process continued from a stop with the terminal taken
// again: the whole screen must be sent anew.
bool repaint_requested();

}  // namespace kel::platform
