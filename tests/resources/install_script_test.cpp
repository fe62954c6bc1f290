#include "shell/program_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_support.h"
#include "platform/drives.h"
#include "resources/install_script.h"
#include "shell/startup.h"
#include "test_support.h"

namespace kel {
namespace {

class InstallScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_scripted_console();
    shell_reset();
    platform::drives_reset();
    platform::drives_map('C', dirs_.make("c"));
    platform::dos_select_drive(2);
    std::strcpy(entry_.name, "GAME.ARJ");
  }
  int parse(const std::string& script) { return apply_install_script(entry_, script.c_str()); }
  ProgramEntry entry_;
  TempDirs dirs_;
};

TEST_F(InstallScriptTest, ShippedScriptLineByLine) {
  std::string desc_lines[12] = {
      "___\xF8" "4\xDB\xDB Spindle \xDB\xDB\\", "______the game of spinning\\", "\\",
      "Line four\\", "Line five\\", "Line six\\", "Line seven\\", "Line eight\\", "Line nine\\",
      "Line ten\\", "Line eleven\\", "The end" + std::string(14, ' ')};
  std::string script =
      "#ORIG KEL Productions\n#PRGDIR C:\\KEL\n#BATCHDIR C:\\\n#BATCH SPINDLE:$v;CD $p;SPINDLE\n"
      "#TITLE Spindle\n#DIR SPINDLE\n#SIZE 7500\n#DESC\n";
  for (auto& l : desc_lines) script += l + "\n";
  script += "\n";
  std::strcpy(g_shell.batch_directory, "D:\\");
  EXPECT_EQ(parse(script), 0);
  EXPECT_STREQ(g_shell.origin_line, "KEL Productions");
  EXPECT_STREQ(g_shell.program_directory, "C:\\KEL\\");
  EXPECT_STREQ(g_shell.batch_directory, "D:\\");  // #BATCHDIR is no keyword
  EXPECT_STREQ(entry_.batch, "SPINDLE:$v;CD $p;SPINDLE");
  EXPECT_STREQ(entry_.title, "Spindle");
  EXPECT_STREQ(entry_.dir, "SPINDLE");
  EXPECT_EQ(entry_.size, 7500000u);
  EXPECT_STREQ(entry_.desc,
               "___\xF8" "4\xDB\xDB Spindle \xDB\xDB\n______the game of spinning\n\nLine four\nLine five\nLine six\n"
               "Line seven\nLine eight\nLine nine\nLine ten\nLine eleven\nThe end");
}

TEST_F(InstallScriptTest, ValuesAndKeywords) {
  struct Case {
    const char* script;
    const char* ProgramEntry::*field;
    const char* value;
  } cases[] = {
      {"#desc lower case\n#DIR X", &ProgramEntry::desc, "lower case"},
      {"#DESC one\ntwo  three \n   four\n#DIR X", &ProgramEntry::desc, "one two three four"},
      {"#DESC kept\\\n   indented\n#DIR X", &ProgramEntry::desc, "kept\n indented"},
      // The last value loses its final line ends and blanks as every other value does.
      {"#TITLE T\n#DIR LAST\n", &ProgramEntry::dir, "LAST"},
      {"#DIR X\n#CONFECT SETUP.EXE \n\n", &ProgramEntry::confect, "SETUP.EXE"},
      {"#DIR X\n#BATCH GO:CD $p\n", &ProgramEntry::batch, "GO:CD $p"},
      {"#DIR X\n#DESC last  \n\n", &ProgramEntry::desc, "last"},
      {"#DIR X\n#DESC ends\\\n", &ProgramEntry::desc, "ends\\"},
      {"#DESC ends\\\n#DIR X", &ProgramEntry::desc, "ends\\"},       // the line feed went first
      {"#DESC a\n#NOPE b\nc\n#DIR X", &ProgramEntry::desc, "a"},     // lines of an unknown entry are lost
      {"#DESC a # b\n#DIR X", &ProgramEntry::desc, "a # b"},
      {"#TITLE\n#DIR X", &ProgramEntry::title, "GAME.ARJ"},          // no value: the name stands
      {"#EXEC  run  it \n#DIR X", &ProgramEntry::exec, "run it"},
      {"#CONFECT  INSTALL\n#DIR X", &ProgramEntry::confect, "INSTALL"},
      // A script written on DOS: CR LF ends a line as LF does, a lone CR is a character.
      {"#TITLE T\r\n#DIR CRLF\r\n", &ProgramEntry::dir, "CRLF"},
      {"#TITLE T\r\n#DIR CRLF\r", &ProgramEntry::dir, "CRLF"},
      {"#DIR X\r\n#DESC one\r\ntwo  \r\n\r\n", &ProgramEntry::desc, "one two"},
      {"#DESC kept\\\r\n indented\r\n#DIR X", &ProgramEntry::desc, "kept\n indented"},
      {"#DIR X\r\n#TITLE a\rb", &ProgramEntry::title, "a\rb"},
      // A UTF-8 byte-order mark in front, a DOS end-of-file mark behind.
      {"\xEF\xBB\xBF#TITLE T\n#DIR BOM", &ProgramEntry::dir, "BOM"},
      {"#TITLE T\r\n#DIR EOF\r\n\x1A", &ProgramEntry::dir, "EOF"},
      {"#DIR X\r\n#DESC one\r\ntwo\r\x1A", &ProgramEntry::desc, "one two"},
      {"#DIR X\n#DESC one\n\x1A#TITLE junk", &ProgramEntry::desc, "one"},
  };
  for (const auto& c : cases) {
    entry_ = ProgramEntry{};
    std::strcpy(entry_.name, "GAME.ARJ");
    parse(c.script);
    ASSERT_NE(entry_.*c.field, nullptr) << c.script;
    EXPECT_STREQ(entry_.*c.field, c.value) << c.script;
  }
}

// A directory value keeps its line feeds as the script gives them; one that no
// DOS path can hold is passed over with message 108 where the script is applied:
// a DIR so refused leaves the program without one, a PRGDIR or BATDIR leaves the
// directory as it was.
TEST_F(InstallScriptTest, DirectoryValuesNoDosPathCanHoldArePassedOver) {
  ScriptValues values;
  ASSERT_TRUE(parse_install_script("#DIR A\nB\n#TITLE T", values));
  EXPECT_STREQ(values.dir, "A\nB");
  struct Case {
    const char* script;
    const char* dir;  // nullptr: refused
    const char* program_directory;
    const char* batch_directory;
  } cases[] = {
      {"#DIR GAMES\\SPIN\n#PRGDIR D:\\APPS\n#BATDIR d:/bat", "GAMES\\SPIN", "D:\\APPS\\", "D:\\BAT\\"},
      {"#DIR A\nB\n#TITLE T", nullptr, "C:\\KEL\\", "C:\\"},
      {"#DIR A\x1b[2J\n#PRGDIR D:\\X\x07", nullptr, "C:\\KEL\\", "C:\\"},
      {"#DIR WHAT?\n#BATDIR D:\\B\tAT", nullptr, "C:\\KEL\\", "C:\\"},
      {"#DIR C:\\X\n#PRGDIR D:\\A:B", nullptr, "C:\\KEL\\", "C:\\"},
      {"#DIR A+B\n#PRGDIR D:\\[X]", nullptr, "C:\\KEL\\", "C:\\"},
      {"#DIR \x80\xe9\n#PRGDIR D:\\\x84", "\x80\xe9", "D:\\\x84\\", "C:\\"},
  };
  load_shipped_catalog();
  for (const auto& c : cases) {
    std::strcpy(g_shell.program_directory, "C:\\KEL\\");
    std::strcpy(g_shell.batch_directory, "C:\\");
    entry_ = ProgramEntry{};
    std::strcpy(entry_.name, "GAME.ARJ");
    auto& console = use_scripted_console();
    EXPECT_EQ(parse(c.script), c.dir != nullptr ? 0 : -1) << c.script;
    if (c.dir != nullptr) {
      EXPECT_STREQ(entry_.dir, c.dir) << c.script;
    } else {
      EXPECT_EQ(entry_.dir, nullptr) << c.script;
      EXPECT_NE(console.output.find("skipped"), std::string::npos) << c.script;
    }
    EXPECT_STREQ(g_shell.program_directory, c.program_directory) << c.script;
    EXPECT_STREQ(g_shell.batch_directory, c.batch_directory) << c.script;
  }
}

TEST_F(InstallScriptTest, SizeReadsADecimalNumber) {
  struct { const char* value; uint32_t size; } cases[] = {
      {"12x", 12000}, {"abc", 0}, {"  -1", 0xFFFFFC18u}, {"+7", 7000}, {"4294967", 4294967000u},
      // Beyond 32 bits of bytes: held as the largest (no drive offers it), never
      // wrapped to a small size.
      {"4294968", 0xFFFFFFFFu}, {"4294967296", 0xFFFFFFFFu}, {"99999999999999999999", 0xFFFFFFFFu},
  };
  for (auto& c : cases) {
    entry_ = ProgramEntry{};
    parse(std::string("#SIZE ") + c.value + "\n#DIR X");
    EXPECT_EQ(entry_.size, c.size) << c.value;
  }
}

TEST_F(InstallScriptTest, NoScriptLeavesTheEntryAlone) {
  EXPECT_EQ(parse("\n#TITLE X\n#DIR Y"), -1);
  EXPECT_EQ(entry_.title, nullptr);
  EXPECT_EQ(apply_install_script(entry_, nullptr), -1);
  EXPECT_EQ(parse("#TITLE Only"), -1);  // a script without DIR
  EXPECT_STREQ(entry_.title, "Only");
}

TEST_F(InstallScriptTest, KeywordsTheScriptLeavesOutKeepTheEntrysValues) {
  entry_.desc = "from before";
  entry_.size = 5;
  EXPECT_EQ(parse("#DIR X\n#SIZE 2\n#SIZE 3"), 0);  // the last of a repeated keyword counts
  EXPECT_STREQ(entry_.desc, "from before");
  EXPECT_EQ(entry_.size, 3000u);
  EXPECT_EQ(parse("#DIR X"), 0);
  EXPECT_EQ(entry_.size, 3000u);
}

TEST_F(InstallScriptTest, LongGlobalValuesAreCutWithoutOverrun) {
  std::string long_value(300, 'O');
  parse("#ORIG " + long_value + "\n#PRGDIR C:\\" + long_value + "\n#BATDIR " + long_value + "\n#DIR X");
  EXPECT_EQ(std::strlen(g_shell.origin_line), 79u);
  EXPECT_LE(std::strlen(g_shell.program_directory), 79u);
  EXPECT_LE(std::strlen(g_shell.batch_directory), 79u);
}

TEST_F(InstallScriptTest, LaterScriptsWinTheGlobals) {
  parse("#PRGDIR D:\\ONE\n#DIR X");
  parse("#PRGDIR d:/two\n#DIR X");
  EXPECT_STREQ(g_shell.program_directory, "D:\\TWO\\");
}

}  // namespace
}  // namespace kel
