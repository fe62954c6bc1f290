// A floppy set made by kelpack disks, installed on FreeDOS: SETUP.EXE starts
// from disk 1 in drive B:, asks for disk 2 when the program's volume on it is
// due, the test puts DISK2.IMG in at that prompt, and what lands on C: is
// byte for byte what was packed.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "freedos_support.h"
#include "test_support.h"

namespace kel {
namespace {

const std::string kKelpack = std::string(KEL_BINARY_DIR) + "/kelpack";

TEST(FreeDosFloppySet, InstallsFromTwoDisksSwappedAtThePrompt) {
  TempDirs dirs;
  std::string work = dirs.make("machine"), src = dirs.make("src"), out = dirs.make("out");
  std::mt19937 random(7);
  std::string big(1000000, '\0');
  for (char& c : big) c = static_cast<char>(random());
  std::string manual;
  for (int i = 0; i < 2000; ++i) manual += "page " + std::to_string(i) + " of the manual\r\n";
  write_file(src + "/BIG.DAT", big);
  write_file(src + "/MANUAL.TXT", manual);
  write_file(dirs.path("game.scr"), "#TITLE Game\n#DIR GAME\n");
  ASSERT_EQ(run_command(kKelpack + " create -q --script " + dirs.path("game.scr") + " " + dirs.path("GAME.ARJ") + " " +
                        src),
            0);
  ASSERT_EQ(run_command(kKelpack + " disks -q --format 720K --output " + out + " " + dirs.path("GAME.ARJ") +
                        " >/dev/null"),
            0);
  ASSERT_TRUE(file_exists(out + "/DISK2.IMG"));
  ASSERT_FALSE(file_exists(out + "/DISK3.IMG"));

  FreeDos::Disks disks{work + "/boot.img", work + "/b.img", work + "/c.img"};
  std::filesystem::copy_file(out + "/DISK1.IMG", disks.floppy_b);
  make_hard_disk(disks.hard_disk, {});
  std::vector<std::string> lines = {"B:", "B:\\SETUP.EXE -FGAME -OC:\\"};
  for (const std::string& line : errorlevel_lines("C:\\STATUS.TXT")) lines.push_back(line);
  make_freedos_boot_floppy(disks.boot, lines);
  FreeDos dos(work);
  ASSERT_TRUE(dos.boot(disks));
  ASSERT_TRUE(dos.wait_for_text("Please insert Disk 02")) << dos.last_screen().text();
  ASSERT_TRUE(dos.change_floppy(1, out + "/DISK2.IMG", true));
  EXPECT_TRUE(dos.key("ret"));
  ASSERT_TRUE(dos.wait_for_exit()) << dos.last_screen().text();
  EXPECT_EQ(disk_read(disks.hard_disk, "STATUS.TXT"), "0\r\n") << dos.last_screen().text();
  EXPECT_TRUE(disk_read(disks.hard_disk, "GAME\\BIG.DAT") == big) << dos.last_screen().text();
  EXPECT_TRUE(disk_read(disks.hard_disk, "GAME\\MANUAL.TXT") == manual);
}

}  // namespace
}  // namespace kel
