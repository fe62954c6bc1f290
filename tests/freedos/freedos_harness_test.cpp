// The FreeDOS machine itself: it boots, runs AUTOEXEC.BAT's commands with the
// drives in place, ends by itself, and its disks are read back.
#include <gtest/gtest.h>

#include "freedos_support.h"
#include "test_support.h"

namespace kel {
namespace {

TEST(FreeDosHarness, BootsRunsCommandsAndEnds) {
  TempDirs dirs;
  std::string work = dirs.make("machine");
  FreeDos::Disks disks{work + "/boot.img", work + "/b.img", work + "/c.img"};
  write_file(work + "/hello.txt", "hello from the test\r\n");
  make_floppy(disks.floppy_b, {{"SUB\\HELLO.TXT", work + "/hello.txt"}});
  make_hard_disk(disks.hard_disk, {});
  std::vector<std::string> lines = {"COPY B:\\SUB\\HELLO.TXT C:\\COPIED.TXT", "ECHO READY", "PAUSE"};
  for (const std::string& line : errorlevel_lines("C:\\STATUS.TXT")) lines.push_back(line);
  make_freedos_boot_floppy(disks.boot, lines);
  FreeDos dos(work);
  ASSERT_TRUE(dos.boot(disks));
  ASSERT_TRUE(dos.wait_for_text("READY")) << dos.last_screen().text();
  EXPECT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_exit()) << dos.last_screen().text();
  EXPECT_EQ(disk_read(disks.hard_disk, "COPIED.TXT"), "hello from the test\r\n");
  EXPECT_EQ(disk_read(disks.hard_disk, "STATUS.TXT"), "0\r\n");
  auto files = disk_files(disks.floppy_b);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, "SUB\\HELLO.TXT");
}

}  // namespace
}  // namespace kel
