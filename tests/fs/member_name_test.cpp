#include "fs/member_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kel {
namespace {

// Stored name, and the relative path it becomes ("" when it is refused).
struct NameCase {
  std::string stored;
  std::string relative;
};

TEST(MemberName, EachStoredNameIsReducedBelowTheTargetOrRefused) {
  const NameCase cases[] = {
      {"README.TXT", "README.TXT"},
      {"sub/deep/x.txt", "sub\\deep\\x.txt"},
      {"SUB\\\\X.TXT", "SUB\\X.TXT"},  // a doubled separator inside is one
      // Drive prefixes and leading separators, in any order and number.
      {"\\C:\\ESC1.TXT", "ESC1.TXT"},
      {"C:D:\\ESC2.TXT", "ESC2.TXT"},
      {"C:C:ESC3.TXT", "ESC3.TXT"},
      {"/A:/ONA.TXT", "ONA.TXT"},
      {"\\A:\\SETUP.EXE", "SETUP.EXE"},
      {"//\\\\z:/\\y:x:W.TXT", "W.TXT"},
      // Climbing and dots.
      {"..\\EVIL.TXT", ""},
      {"SUB\\..\\..\\EVIL.TXT", ""},
      {"C:..\\X.TXT", ""},
      {"./A.TXT", ""},
      {"A\\.", ""},
      {"...", ""},
      {"A\\...\\B", ""},
      {"TRAIL.", ""},
      {"DIR.\\X.TXT", ""},
      {"BLANK ", ""},
      // DOS makes another name of these, or none.
      {"OK/..NAME", ""},
      {".HIDDEN", ""},
      {"A.B.C", ""},
      {"X..Y", ""},
      {"SUB.D.X\\A.TXT", ""},
      {"SP ACE.TXT", ""},
      {"DIR\\A B\\X.TXT", ""},
      {"NAME.EXT", "NAME.EXT"},
      {"LONGFILENAME.TEXT", "LONGFILENAME.TEXT"},  // DOS cuts it to 8.3, as a name it holds
      // Nothing left, or no file named.
      {"", ""},
      {"\\\\", ""},
      {"C:", ""},
      {"C:\\/D:", ""},
      {"DIR\\", ""},
      // Devices, in any folder and with any extension or case.
      {"CON", ""},
      {"nul.txt", ""},
      {"SUB\\AUX.DAT", ""},
      {"PRN", ""},
      {"CON .TXT", ""},
      {"COM1", ""},
      {"lpt9.x", ""},
      {"CLOCK$", ""},
      {"CON\\X.TXT", ""},
      {"COM0.TXT", "COM0.TXT"},
      {"COM10", "COM10"},
      {"CONFIG.SYS", "CONFIG.SYS"},
      {"NULL", "NULL"},
      // Bytes no DOS name holds; national characters are kept.
      {"A\x1b]0;X\x07.TXT", ""},
      {"A\x7f", ""},
      {"A?.TXT", ""},
      {"*.*", ""},
      {"A|B", ""},
      {"A<B", ""},
      {"A\"B", ""},
      {"DIR\\C:X", ""},
      {"A+B.TXT", ""},
      {"A,B.TXT", ""},
      {"A;B.TXT", ""},
      {"A=B.TXT", ""},
      {"[A].TXT", ""},
      {"SUB]\\X.TXT", ""},
      {"\x80\xe5\xff.TXT", "\x80\xe5\xff.TXT"},
      // Length: 79 characters fit the path buffer, 80 do not.
      {std::string(79, 'L'), std::string(79, 'L')},
      {std::string(80, 'L'), ""},
      {"C:\\" + std::string(79, 'L'), std::string(79, 'L')},
  };
  for (const NameCase& c : cases) {
    char out[kPathSize];
    bool placed = reduce_member_name(c.stored.c_str(), out);
    EXPECT_EQ(placed, !c.relative.empty()) << c.stored;
    EXPECT_EQ(std::string(out), c.relative) << c.stored;
  }
}

TEST(MemberName, OutputPathsStayBelowTheTargetAndWithin79Characters) {
  const std::string target = "C:\\KEL\\T\\";  // 9 characters: 70 are left for the name
  struct {
    std::string stored;
    std::string output;  // "" when refused
  } cases[] = {
      {"sub/x.txt", "C:\\KEL\\T\\SUB\\X.TXT"},
      {"\\C:\\ESC1.TXT", "C:\\KEL\\T\\ESC1.TXT"},
      {"..\\X.TXT", ""},
      {std::string(70, 'N'), target + std::string(70, 'N')},
      {std::string(71, 'N'), ""},
  };
  for (auto& c : cases) {
    char path[kPathSize] = {};
    c.stored.copy(path, kPathSize - 1);
    std::string before = path;
    bool placed = place_member_name(target.c_str(), path);
    EXPECT_EQ(placed, !c.output.empty()) << c.stored;
    EXPECT_EQ(std::string(path), placed ? c.output : before) << c.stored;
  }
}

}  // namespace
}  // namespace kel
