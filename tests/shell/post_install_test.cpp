/*
 * Checks the post-install steps one at a time: start batch files written from a #BATCH value,
 * command text for a buffer or file, the distribution-code stamp into a CONFECT file, and the
 * directory change made before a command runs. The fixture maps a temporary directory as C:, makes
 * it the current drive, creates C:\KEL\SPINDLE\DATA and resets the input state. The batch helpers
 * call write_start_batch and turn the DOS path it returns into a host path by dropping the "C:\".
 */
#include "shell/post_install.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/extract.h"
#include "archive/input.h"
#include "console_support.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "shell/startup.h"
#include "test_support.h"

namespace kel {
namespace {

class PostInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_scripted_console();
    shell_reset();
    platform::drives_reset();
    platform::drives_map('C', dirs_.make("c"));
    platform::dos_select_drive(2);
    dirs_.make("c/KEL/SPINDLE/DATA");
    // The command-text test below depends on whether an archive is open, so each test starts from
    // fresh input state.
    g_input = InputState{};
  }
  std::string batch(const char* value, const char* target = "C:\\KEL\\SPINDLE\\") {
    ProgramEntry entry;
    entry.batch = value;
    char path[kPathSize];
    write_start_batch(entry, target, path);
    // path + 3 skips drive, colon and backslash: "C:\SPINDLE.BAT" becomes "SPINDLE.BAT" under the
    // mapped directory.
    std::vector<uint8_t> bytes = read_file(dirs_.path("c") + "/" + std::string(path + 3));
    last_path_ = path;
    return std::string(bytes.begin(), bytes.end());
  }
  // For values that must write nothing; the caller compares directory trees instead of reading a
  // file.
  void batch_without_reading(const char* value) {
    ProgramEntry entry;
    entry.batch = value;
    char path[kPathSize];
    write_start_batch(entry, "C:\\KEL\\SPINDLE\\", path);
  }
  TempDirs dirs_;
  std::string last_path_;
};

// The part before ":" names the file, upper-cased, and an empty one gives START.BAT; with no ":"
// the file is empty. After it ";" becomes CR LF, $v and $V the drive, $p and $P the path, and a
// "$" before any other character stays as it is.
TEST_F(PostInstallTest, BatchTemplates) {
  struct Case {
    const char* value;
    const char* file;
    const char* content;
  } cases[] = {
      {"SPINDLE:$v;CD $p;SPINDLE", "C:\\SPINDLE.BAT", "C:\r\nCD \\KEL\\SPINDLE\r\nSPINDLE"},
      {"SPINDLE", "C:\\SPINDLE.BAT", ""},
      {":CD $p", "C:\\START.BAT", "CD \\KEL\\SPINDLE"},
      {"spindle:Run $P and $V", "C:\\SPINDLE.BAT", "Run \\KEL\\SPINDLE and C:"},
      {"X:cost $5 and $", "C:\\X.BAT", "cost $5 and $"},
      {"X:a;b;", "C:\\X.BAT", "a\r\nb\r\n"},
      {"X\n  \n go", "C:\\X.BAT", "go"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(batch(c.value), c.content) << c.value;
    EXPECT_EQ(last_path_, c.file) << c.value;
  }
  EXPECT_EQ(batch("R:$p|$v", "C:\\"), "|C:");  // $p of a drive's root is empty
}

// write_command_text returns -1 while an archive is open. Into g_command_buffer, ";" becomes "\n"
// and the drive of "d:\" is upper-cased. Six hundred "$p" over "\KEL\SPINDLE" (12 characters)
// expand to 7200 bytes, past 7168, and are refused in the buffer and as a file, which is not
// created.
TEST_F(PostInstallTest, CommandTextIsRefusedWhileAnArchiveIsOpenOrTooLong) {
  write_file(dirs_.path("c/A.ARJ"), "x");
  ASSERT_EQ(archive_open("C:\\A.ARJ"), 0);
  EXPECT_EQ(write_command_text(nullptr, "x", "C:\\"), -1);
  archive_close();
  EXPECT_EQ(write_command_text(nullptr, "ok;$v", "d:\\"), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(g_command_buffer), "ok\nD:");
  std::string many;  // an expansion that passes 7168 bytes
  for (int i = 0; i < 600; ++i) many += "$p";
  EXPECT_EQ(write_command_text(nullptr, many.c_str(), "C:\\KEL\\SPINDLE\\"), -1);
  EXPECT_EQ(write_command_text("C:\\HUGE.BAT", many.c_str(), "C:\\KEL\\SPINDLE\\"), -1);
  EXPECT_FALSE(file_exists(dirs_.path("c/HUGE.BAT")));
}

// The stamp puts each character of the current code, XORed with kDistributionCodeMask, at offsets
// 90 and 91 and leaves the bytes next to them alone.
TEST_F(PostInstallTest, DistributionCodeStamp) {
  write_file(dirs_.path("c/KEL/SPINDLE/INSTALL.CRN"), std::string(100, '.'));
  write_file(dirs_.path("c/KEL/SPINDLE/DATA/GAME.DAT"), std::string(10, '.'));
  ProgramEntry entry;
  // The leading blank is dropped, and the name stamps INSTALL.CRN in the target.
  entry.confect = " INSTALL";
  stamp_confect_file(entry, "C:\\KEL\\SPINDLE\\");
  std::vector<uint8_t> crn = read_file(dirs_.path("c/KEL/SPINDLE/INSTALL.CRN"));
  EXPECT_EQ(crn[90], 'Z' ^ kDistributionCodeMask);
  EXPECT_EQ(crn[91], 'Q' ^ kDistributionCodeMask);
  EXPECT_EQ(crn[89], '.');
  EXPECT_EQ(crn[92], '.');
  entry.confect = "DATA\\GAME.DAT";
  stamp_confect_file(entry, "C:\\KEL\\SPINDLE\\");
  // The 10-byte file is extended to 92 bytes, so offset 91 exists to take the second character.
  EXPECT_EQ(read_file(dirs_.path("c/KEL/SPINDLE/DATA/GAME.DAT")).size(), 92u);  // grown to reach 91
  std::strcpy(g_distribution_code, "Z");
  // A one-character code is refused with 1, as is a file that does not exist, which the stamp does
  // not create.
  EXPECT_EQ(stamp_distribution_code("C:\\KEL\\SPINDLE\\INSTALL.CRN", g_distribution_code), 1);
  EXPECT_EQ(stamp_distribution_code("C:\\NONE.CRN", "AB"), 1);
  EXPECT_FALSE(file_exists(dirs_.path("c/NONE.CRN")));
}

// A CONFECT name is a file below the target, by the rule for member names; one
// that leads elsewhere stamps nothing and is reported skipped.
TEST_F(PostInstallTest, ConfectNamesStayBelowTheTarget) {
  // Victim files at several levels are what an escaping name would reach; only the target's own
  // VICTIM.TXT may change.
  for (const char* victim : {"c/VICTIM.TXT", "c/VICTIM2.TXT", "c/KEL/VICTIM3.TXT", "c/KEL/SPINDLE/VICTIM.TXT"})
    write_file(dirs_.path(victim), std::string(100, '.'));
  const struct {
    const char* value;
    const char* stamped;  // below c/, or "" when refused
  } cases[] = {
      {"\\VICTIM.TXT", "KEL/SPINDLE/VICTIM.TXT"},  // the leading separator is dropped
      {"C:\\VICTIM.TXT", "KEL/SPINDLE/VICTIM.TXT"},
      {"..\\..\\VICTIM2.TXT", ""},
      {"..\\VICTIM3.TXT", ""},
      {"DATA\\..\\..\\VICTIM3.TXT", ""},
      {"NUL", ""},
  };
  // The tree snapshot is updated for each file stamped, so at the end every other file must be
  // byte for byte unchanged.
  auto before = tree_of(dirs_.path("c"));
  for (const auto& c : cases) {
    // A fresh console per case makes console.output hold only this case's "skipped" line; the
    // catalog is loaded again for it.
    auto& console = use_scripted_console();
    load_shipped_catalog();
    ProgramEntry entry;
    entry.confect = c.value;
    stamp_confect_file(entry, "C:\\KEL\\SPINDLE\\");
    if (*c.stamped != '\0') {
      std::vector<uint8_t> bytes = read_file(dirs_.path("c/") + c.stamped);
      EXPECT_EQ(bytes[90], 'Z' ^ kDistributionCodeMask) << c.value;
      before[c.stamped] = bytes;  // (upper-case names: the map's keys match)
    } else {
      EXPECT_EQ(console.output, std::string(c.value) + " skipped\n") << c.value;
    }
  }
  EXPECT_EQ(tree_of(dirs_.path("c")), before);
}

// A BATCH name is a plain name in the batch directory; anything else writes no file.
TEST_F(PostInstallTest, BatchNamesArePlainNamesInTheBatchDirectory) {
  // Values with a path, an extension, a device name, more than eight characters, a blank or other
  // odd characters each leave the tree unchanged; a plain eight-character name is accepted.
  auto before = tree_of(dirs_.path("c"));
  for (const char* value : {"..\\..\\EVIL:echo", "\\EVIL:echo", "SUB\\EVIL:echo", "/EVIL:echo", "EVIL.EXE:echo",
                            "EVIL.:echo", "CON:echo", "NUL", "LPT1:echo", "TOOLONGNAME:echo", "TWO WORDS:echo",
                            "A?:echo", "\x1b[2J:echo"}) {
    batch_without_reading(value);
    EXPECT_EQ(tree_of(dirs_.path("c")), before) << value;
  }
  EXPECT_EQ(batch("EIGHTCHR:go"), "go");
  EXPECT_EQ(last_path_, "C:\\EIGHTCHR.BAT");
}

// The trailing backslash is dropped except from a root, and the path becomes current. It returns
// -1 for an unmapped drive or a missing directory, and -2 when no backslash follows the drive.
TEST_F(PostInstallTest, ChangeToDirectory) {
  char path[kPathSize] = "C:\\KEL\\SPINDLE\\";
  EXPECT_EQ(change_to_directory(path), 0);
  EXPECT_STREQ(path, "C:\\KEL\\SPINDLE");
  char dir[platform::kCurrentDirectorySize];
  ASSERT_TRUE(platform::dos_get_current_directory(0, dir));
  EXPECT_STREQ(dir, "KEL\\SPINDLE");
  char root[kPathSize] = "C:\\";
  EXPECT_EQ(change_to_directory(root), 0);
  EXPECT_STREQ(root, "C:\\");
  char nodrive[kPathSize] = "Q:\\X";
  EXPECT_EQ(change_to_directory(nodrive), -1);
  char nobackslash[kPathSize] = "C:";
  EXPECT_EQ(change_to_directory(nobackslash), -2);
  char missing[kPathSize] = "C:\\MISSING\\";
  EXPECT_EQ(change_to_directory(missing), -1);
}

}  // namespace
}  // namespace kel
