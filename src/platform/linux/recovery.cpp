#include "platform/recovery.h"

#include <cstdlib>

namespace kel::platform {
namespace {

// The one exception this host unwinds with; nothing else catches it.
struct RecoveryUnwind {
  int value;
};

int g_runs = 0;  // recovery_run calls in progress

}  // namespace

int recovery_run(void (*body)(void* context), void* context) {
  ++g_runs;
  try {
    body(context);
  } catch (const RecoveryUnwind& unwind) {
    --g_runs;
    return unwind.value;
  } catch (...) {
    --g_runs;
    throw;
  }
  --g_runs;
  return 0;
}

void recovery_return(int value) {
  if (g_runs == 0) std::abort();
  throw RecoveryUnwind{value == 0 ? 1 : value};
}

}  // namespace kel::platform
