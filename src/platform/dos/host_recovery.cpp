// Recovery points on DOS: a non-local jump back to the innermost run. The core
// holds no resource that unwinding would have to release, so the jump is all
// a return needs.
#include <setjmp.h>

#include "platform/dos/breaks.h"
#include "platform/recovery.h"

namespace kel::platform {

namespace {

// The points nest only a few deep (start-up, menu, restart, a member).
constexpr int kDeepestRun = 12;
jmp_buf g_runs[kDeepestRun];
int g_depth = 0;

}  // namespace

int recovery_run(void (*body)(void* context), void* context) {
  if (g_depth == kDeepestRun) dos::end_program(255);
  int value = setjmp(g_runs[g_depth]);
  if (value != 0) return value;  // the return already took this run off
  ++g_depth;
  body(context);
  --g_depth;
  return 0;
}

void recovery_return(int value) {
  if (g_depth == 0) dos::end_program(255);
  --g_depth;
  longjmp(g_runs[g_depth], value == 0 ? 1 : value);
}

}  // namespace kel::platform
