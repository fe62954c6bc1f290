// kelpack list and test on files of any bytes (as an archive and as an installer
// image): never a read or write outside an array, never a hang, never an end of
// the program other than a return with its exit status.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/decode_ahead.h"
#include "fuzz_support.h"
#include "inspect.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    // The reports go to standard output; the fuzzer's own to standard error.
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)quiet;
  if (!kel::fuzzing::write_on_drive_a("IN.ARJ", data, size)) return 0;
  kel::g_decode_ahead_threads = 0;
  std::string file = kel::fuzzing::drive_a_folder() + "/IN.ARJ";
  int listed = kel::pack::list_command(file);
  int tested = kel::pack::test_command(file);
  for (int status : {listed, tested})
    if (status != kel::pack::kExitOk && status != kel::pack::kExitDamage) __builtin_trap();
  return 0;
}
