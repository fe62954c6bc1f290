// The DOS toolchain end to end: a program built by clang for real mode, with
// its MZ header from the linker script, runs in DOSBox, finds its data
// segment (the one relocation), zero-filled data, its own path from the
// environment and its command tail, and ends with the status it chose.
#include <gtest/gtest.h>

#include "dosbox_support.h"
#include "test_support.h"

namespace kel {
namespace {

TEST(DosToolchain, HelloRunsInDosboxWithItsStatus) {
  TempDirs dirs;
  std::string a = dirs.make("a");
  run_command("cp " KEL_BINARY_DIR "/dos/HELLO.EXE " + a + "/");
  for (int status : {0, 7, 255}) {
    DosboxRun run;
    run.drives = {{'A', a}, {'C', dirs.make("c")}};
    run.command = "A:\\HELLO.EXE " + std::to_string(status);
    DosboxResult r = run_in_dosbox(run, dirs.path("harness"));
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.output, "hello from DOS zeroed A:\\HELLO.EXE\r\n");
  }
}

}  // namespace
}  // namespace kel
