// The format module built as 16-bit real-mode code gives the answers it gives
// here: CRC-32, dates (64-bit seconds without a C runtime), names, volume names,
// the locator and a basic header.
#include <gtest/gtest.h>

#include "dos/programs/format_report.h"
#include "dosbox_support.h"
#include "test_support.h"

namespace kel {
namespace {

TEST(FormatOnDos, SameAnswersAsOnThisHost) {
  static format_report::Text here;
  format_report::build(here);
  ASSERT_NE(std::string(here.bytes).find("crc CBF43926 "), std::string::npos) << here.bytes;

  TempDirs dirs;
  std::string a = dirs.make("a");
  run_command("cp " KEL_BINARY_DIR "/dos/FORMAT.EXE " + a + "/");
  DosboxRun run;
  run.drives = {{'A', a}};
  run.start_drive = "A:";
  run.command = "A:\\FORMAT.EXE";
  DosboxResult r = run_in_dosbox(run, dirs.path("harness"));
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, here.bytes);
}

}  // namespace
}  // namespace kel
