// kelpack list, test (which makes every check) and image (whose input checks
// read the file as an archive) on files of any bytes, as an archive and as an
// installer image: never a read or write outside an array, never a hang, never an end of
// the program other than a return with its exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/decode_ahead.h"
#include "fuzz_support.h"
#include "image_command.h"
#include "check_command.h"
#include "inspect.h"
#include "host/session.h"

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
  kel::pack::ImageOptions image;
  image.output = kel::fuzzing::drive_a_folder() + "/OUT.EXE";
  image.archives = {file};
  // image's refusals go to standard error, where the fuzzer reports: not while it runs.
  std::fflush(stderr);
  int saved = ::dup(2), null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 2);
  int imaged = kel::pack::image_command(image);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(null);
  for (int status : {listed, tested, imaged})
    if (status != kel::pack::kExitOk && status != kel::pack::kExitDamage) __builtin_trap();
  return 0;
}
