// What a signal does to a running install. Ending signals (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) remove the unfinished output file, as Esc would, restore the
// terminal, and end the process by the same signal. Ctrl-Z (SIGTSTP) restores
// the terminal before the process stops; on continuing, the terminal is put back
// as the installer had it and the screen is painted again. A file-size limit
// (SIGXFSZ) is ignored, so a write that comes up short is a write error.
#pragma once

#include <signal.h>

#include <cstddef>

namespace kel::platform {

// Called on the installer's thread: the ending signals are handled there alone
// (one that another thread takes is passed on to it), so that holding them back
// on that thread holds them back for the whole process.
void install_signal_handlers();

// The one output file open for writing: its host path is kept in a fixed buffer
// that the handler can reach (a path too long for it is not kept).
void output_file_opened(int handle, const char* host_path);
void output_file_closed(int handle);

// A member's file that goes on in the next volume, unfinished until its last part
// is written (nullptr: none): an ending signal removes it too.
void split_file_pending(const char* host_path);

// While one lives, the ending signals wait on the installer's thread. A file is
// created and made the output file under one: a signal between the two would
// end the process with the new file left behind, unknown to the handler.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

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
