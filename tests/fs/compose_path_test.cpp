/*
 * Checks compose_path against worked examples on three mapped drives, where C is current at
 * C:\WORK and D at D:\GAMES. The examples cover relative and rooted paths, drive prefixes, dot and
 * dot-dot segments, an optional base, an optional extension and the directory flag. They also
 * check how long a result may grow. Each call rewrites the caller's buffer in place and returns
 * that buffer, or returns null when it refuses.
 */
#include "fs/compose_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/drives.h"
#include "test_support.h"

namespace kel {
namespace {

class ComposePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from an empty drive table, so mappings and current directories from an
    // earlier test cannot leak in.
    platform::drives_reset();
    platform::drives_map('A', dirs_.make("a"));
    platform::drives_map('C', dirs_.make("c"));
    platform::drives_map('D', dirs_.make("d"));
    dirs_.make("c/WORK");
    dirs_.make("d/GAMES");
    // D's directory is set first and drive 2 is selected last, which leaves C as the default
    // drive; the bare "FOO" case resolves to C:\WORK\FOO accordingly.
    ASSERT_TRUE(platform::dos_change_directory("D:\\GAMES"));
    ASSERT_TRUE(platform::dos_change_directory("C:\\WORK"));
    ASSERT_TRUE(platform::dos_select_drive(2));
  }
  TempDirs dirs_;
};

struct Case {
  const char* base;
  const char* path;
  const char* extension;
  // When 1, the result ends in a backslash, as for a directory; a result that reduces to a bare
  // drive such as "C:" gets nothing added.
  int flag;
  const char* result;  // null: null returned
  const char* left;    // the path buffer afterwards when null is returned
};

TEST_F(ComposePathTest, WorkedExamples) {
  // An extension is added only when the last segment has no dot. "INSTALL.DAT" keeps its own,
  // "C:\A.B\C" still gets .ARJ, and "NAME." takes none. The unmapped drive Q is accepted with a
  // root but refused without one, and then the buffer is left holding "X".
  const Case cases[] = {
      {nullptr, "FOO", nullptr, 0, "C:\\WORK\\FOO", nullptr},
      {nullptr, "foo/bar.txt", nullptr, 0, "C:\\WORK\\FOO\\BAR.TXT", nullptr},
      {nullptr, "", nullptr, 0, "C:\\WORK\\", nullptr},
      {nullptr, "", nullptr, 1, "C:\\WORK\\", nullptr},
      {nullptr, "d:", nullptr, 0, "D:\\GAMES\\", nullptr},
      {nullptr, "d:", nullptr, 1, "D:\\GAMES\\", nullptr},
      {nullptr, "D:SUB\\X", nullptr, 0, "D:\\GAMES\\SUB\\X", nullptr},
      {nullptr, "D:\\X\\Y", nullptr, 1, "D:\\X\\Y\\", nullptr},
      {nullptr, "\\TEMP", nullptr, 0, "C:\\TEMP", nullptr},
      {nullptr, "c:\\kel", nullptr, 1, "C:\\KEL\\", nullptr},
      {nullptr, "C:\\KEL\\", nullptr, 1, "C:\\KEL\\", nullptr},
      {nullptr, "..\\FOO", nullptr, 0, "C:\\FOO", nullptr},
      {nullptr, ".", nullptr, 1, "C:\\WORK\\", nullptr},
      {nullptr, "C:\\A\\.\\B", nullptr, 0, "C:\\A\\B", nullptr},
      {nullptr, "C:\\A\\\\B", nullptr, 0, "C:\\A\\B", nullptr},
      {nullptr, "C:\\A\\B\\..\\C", nullptr, 0, "C:\\A\\C", nullptr},
      {nullptr, "C:\\..\\X", nullptr, 0, "C:\\X", nullptr},
      {nullptr, "C:\\A\\..", nullptr, 1, "C:", nullptr},
      {nullptr, "C:\\.", nullptr, 1, "C:", nullptr},
      {nullptr, "C:\\.HID", nullptr, 0, "C:\\.HID", nullptr},
      {nullptr, "C:\\..X\\Y", nullptr, 0, "C:\\..X\\Y", nullptr},
      {"C:\\KEL\\", "SPINDLE", nullptr, 1, "C:\\KEL\\SPINDLE\\", nullptr},
      {"C:\\KEL\\SPINDLE\\", "DATA\\F.DAT", nullptr, 0, "C:\\KEL\\SPINDLE\\DATA\\F.DAT", nullptr},
      {"C:\\KEL\\SPINDLE\\", "\\X.DAT", nullptr, 0, "C:\\X.DAT", nullptr},
      {"C:\\KEL\\SPINDLE\\", "INSTALL", ".CRN", 0, "C:\\KEL\\SPINDLE\\INSTALL.CRN", nullptr},
      {"C:\\KEL\\SPINDLE\\", "INSTALL.DAT", ".CRN", 0, "C:\\KEL\\SPINDLE\\INSTALL.DAT", nullptr},
      {"C:\\", "SPINDLE", ".BAT", 0, "C:\\SPINDLE.BAT", nullptr},
      {nullptr, "A:GAME", ".ARJ", 0, "A:\\GAME.ARJ", nullptr},
      {nullptr, "C:\\A.B\\C", ".ARJ", 0, "C:\\A.B\\C.ARJ", nullptr},
      {nullptr, "Q:\\X", nullptr, 0, "Q:\\X", nullptr},
      {nullptr, "Q:X", nullptr, 0, nullptr, "X"},
      {nullptr, "1:X", nullptr, 0, "C:\\WORK\\1:X", nullptr},
      // Further edges: a final dot keeps the extension away, both options at once,
      // ".." at the root of the base, and the bare drive getting nothing added.
      {nullptr, "C:\\NAME.", ".ARJ", 0, "C:\\NAME.", nullptr},
      {nullptr, "C:\\DIR\\X", ".BAT", 1, "C:\\DIR\\X.BAT", nullptr},
      {nullptr, "C:\\A\\..", ".ARJ", 0, "C:", nullptr},
      {nullptr, "C:\\", nullptr, 1, "C:\\", nullptr},
      {nullptr, "C:\\...", nullptr, 0, "C:\\...", nullptr},
      {"D:\\", "\\", nullptr, 0, "D:\\", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh zeroed buffer for each case, so no text from an earlier case survives past the
    // copied path.
    char buffer[kPathSize] = {};
    std::strcpy(buffer, c.path);
    char* r = compose_path(c.base, buffer, c.extension, c.flag);
    SCOPED_TRACE(std::string("path ") + c.path);
    if (c.result == nullptr) {
      EXPECT_EQ(r, nullptr);
      EXPECT_STREQ(buffer, c.left);
    } else {
      // On success the function returns the caller's own buffer, not a copy.
      ASSERT_EQ(r, buffer);
      EXPECT_STREQ(buffer, c.result);
    }
  }
}

TEST_F(ComposePathTest, OverlongResultsAreRefusedWithoutWritingPastTheBuffer) {
  // A base of 70 characters and a name of 20: the join would pass 79 characters.
  std::string base = "C:\\" + std::string(66, 'B') + "\\";
  // Eight guard bytes past kPathSize are set to '#'; any of them changing means a write went
  // beyond the 80-byte path.
  char buffer[kPathSize + 8];
  std::memset(buffer, '#', sizeof buffer);
  std::strcpy(buffer, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(compose_path(base.c_str(), buffer, nullptr, 0), nullptr);
  for (size_t i = kPathSize; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');

  // 79 characters exactly fit; the trailing backslash of a directory does not.
  char fits[kPathSize] = {};
  // "C:\" plus 76 names gives 79 characters, the most that fit. With flag 1 the trailing backslash
  // would make 80, so it is refused.
  std::string name(76, 'N');
  std::strcpy(fits, ("C:\\" + name).c_str());
  EXPECT_NE(compose_path(nullptr, fits, nullptr, 0), nullptr);
  EXPECT_EQ(std::strlen(fits), 79u);
  std::strcpy(fits, ("C:\\" + name).c_str());
  EXPECT_EQ(compose_path(nullptr, fits, nullptr, 1), nullptr);
}

TEST_F(ComposePathTest, AComposedPathOfSeventyNineCharactersFits) {
  // The base has 9 characters, so 70 remain. The ".BAT" case uses 66 characters plus 4 and the
  // flag case uses 69 plus a backslash, each reaching 79.
  const std::string seventy(70, 'N');  // behind "C:\\KEL\\A\\" (9 characters): 79
  struct Fit {
    const char* base;
    std::string path;
    const char* extension;
    int flag;
    size_t length;  // 0: refused
  } cases[] = {
      {"C:\\KEL\\A\\", seventy, nullptr, 0, 79},
      {"C:\\KEL\\A", seventy, nullptr, 0, 79},
      {"C:\\KEL\\A\\", seventy + "N", nullptr, 0, 0},
      {"C:\\KEL\\A\\", seventy.substr(4), ".BAT", 0, 79},
      {"C:\\KEL\\A\\", seventy.substr(1), nullptr, 1, 79},
  };
  for (const Fit& c : cases) {
    char buffer[kPathSize] = {};
    std::strcpy(buffer, c.path.c_str());
    char* r = compose_path(c.base, buffer, c.extension, c.flag);
    SCOPED_TRACE(c.path);
    if (c.length == 0) {
      EXPECT_EQ(r, nullptr);
    } else {
      ASSERT_EQ(r, buffer);
      EXPECT_EQ(std::strlen(buffer), c.length);
      // Whether or not the base ends in a backslash, exactly one separator joins it to the name.
      EXPECT_EQ(std::string(buffer, 9), "C:\\KEL\\A\\");
    }
  }
}

TEST_F(ComposePathTest, DotDotNeverClimbsAboveTheDrive) {
  char buffer[kPathSize] = "C:\\..\\..\\X";
  ASSERT_NE(compose_path(nullptr, buffer, nullptr, 0), nullptr);
  EXPECT_STREQ(buffer, "C:\\X");
}

}  // namespace
}  // namespace kel
