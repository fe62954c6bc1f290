// The installer's recovery points. A fatal message (or Esc at the spinner) returns
// to the error point in force; a finished run command returns to the restart point.
// A point is a call of recover() around the work it guards: it returns which
// return ended the work early, and the caller then closes the archive and the
// output itself (no destructor does it on the way).
#pragma once

#include "platform/recovery.h"

namespace kel {

enum RecoveryKind : int {
  kRecoveryFinished = 0,      // the work ran to its end
  kRecoveryErrorPoint = 1,    // a fatal message, or Esc at the spinner
  kRecoveryRestartPoint = 2,  // after a run command: the menu screen is set up anew
};

// Runs body() under a recovery point; returns how it ended.
template <class Body>
RecoveryKind recover(Body&& body) {
  auto call = [&body] { body(); };
  using Call = decltype(call);
  return static_cast<RecoveryKind>(
      platform::recovery_run([](void* context) { (*static_cast<Call*>(context))(); }, &call));
}

// A point that does not handle kind hands it on to the point around it.
[[noreturn]] inline void pass_on(RecoveryKind kind) { platform::recovery_return(kind); }

[[noreturn]] inline void return_to_error_point() { platform::recovery_return(kRecoveryErrorPoint); }
[[noreturn]] inline void return_to_restart_point() { platform::recovery_return(kRecoveryRestartPoint); }

}  // namespace kel
