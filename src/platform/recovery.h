// Non-local returns to a recovery place. The installer's core leaves a deep call
// chain at once when a fatal message is given or a run command has finished; the
// host decides how: this host unwinds with an exception, a host without
// exceptions jumps. Nothing between a return and its place may hold a resource
// that only unwinding would release: the places release what they own themselves.
#pragma once

namespace kel::platform {

// Runs body(context). Returns 0 when the body finished, else the value that
// recovery_return was given inside it (by the body or anything it called).
// Runs nest: a return goes to the innermost run in progress.
int recovery_run(void (*body)(void* context), void* context);

// Leaves the body of the innermost recovery_run, which then returns value
// (not 0). Called outside every run, the program ends.
[[noreturn]] void recovery_return(int value);

}  // namespace kel::platform
