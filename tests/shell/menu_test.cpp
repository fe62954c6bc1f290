/*
 * Drives the installer's menu end to end through the MenuTest fixture. Each test adds programs
 * whose archives sit on A:, runs the menu with a key script, and checks the screens kept at each
 * kHold, the shell's directory settings, or the files left under C:. Screens are numbered in the
 * order their holds occur, so row(1, …) reads the screen kept at the second hold. Tests that loop
 * over cases call TearDown and SetUp by hand, so each case starts from a freshly set-up fixture.
 * Tests whose install runs a command point COMSPEC at /bin/sh for that run and unset it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "console/screen.h"
#include "menu_support.h"
#include "platform/drives.h"
#include "platform/video.h"
#include "shell/program_table.h"

namespace kel {
namespace {

// Gives a program archive one stored member of four bytes, enough to see that an install wrote a
// file; the name is changed where a batch file refers to it.
std::vector<ArjMember> one_file(const std::string& name = "GAME.EXE") {
  return {stored_member(name, {'g', 'a', 'm', 'e'})};
}

// The single hold before Esc keeps the first drawn screen as screen 0. The DESC text puts a byte
// and the digit 4 before "game", so the window shows "The game" with the first four cells in role
// 0 and role 4 from column 36 + 4 = 40.
TEST_F(MenuTest, ScreenAfterSetUp) {
  add_program("SPIN.ARJ", "#TITLE Spindle\n#DIR SPIN\n#DESC The \xF8" "4game\n#ORIG Origin Line\n", one_file());
  add_program("TETRIX.ARJ", "#TITLE Tetrix\n#DIR TETRIX\n", one_file());
  ASSERT_EQ(run({kHold, 27}), 0);
  const ColourSet& set = g_colour_set;
  // Origin line, centred on row 0, role 4.
  EXPECT_EQ(row(0, 0, 34, 11), "Origin Line");
  EXPECT_EQ(attribute(0, 34, 0), set.attribute[4]);
  // Program window: double frame at (0,2), 34 x 14, title centred on its top line.
  EXPECT_EQ(static_cast<uint8_t>(row(0, 2)[0]), 0xC9);
  EXPECT_EQ(static_cast<uint8_t>(row(0, 15)[33]), 0xBC);
  // The 20-character title centred in the 34-wide window starts at (34 - 20) / 2 = 7.
  EXPECT_EQ(row(0, 2, 7, 20), "Installable programs");
  // The frame is drawn in role 4, and the window's inside in role 5.
  EXPECT_EQ(attribute(0, 0, 2), set.attribute[4]);
  EXPECT_EQ(attribute(0, 1, 3), set.attribute[5]);
  // Menu lines: the first highlighted in role 2, the others in role 3.
  EXPECT_EQ(row(0, 4, 2, 7), "Spindle");
  EXPECT_EQ(attribute(0, 2, 4), set.attribute[2]);
  EXPECT_EQ(row(0, 5, 2, 6), "Tetrix");
  EXPECT_EQ(attribute(0, 2, 5), set.attribute[3]);
  // Description window: single frame at (35,2), text from (36,3), a colour mark.
  EXPECT_EQ(static_cast<uint8_t>(row(0, 2)[35]), 0xDA);
  EXPECT_EQ(static_cast<uint8_t>(row(0, 15)[79]), 0xD9);
  EXPECT_EQ(row(0, 3, 36, 8), "The game");
  EXPECT_EQ(attribute(0, 36, 3), set.attribute[0]);
  EXPECT_EQ(attribute(0, 40, 3), set.attribute[4]);
  // Message area with the help text for more than one program.
  EXPECT_EQ(static_cast<uint8_t>(row(0, 16)[0]), 0xC9);
  EXPECT_EQ(row(0, 17, 2, 30), "Welcome to KEL's installations");
  // With two programs row 19 asks for a selection; the next test shows the one-program text in the
  // same place.
  EXPECT_EQ(row(0, 19, 2, 20), "Select an installabl");
}

// Without #ORIG the origin line is "KEL Productions": 15 characters centred at (80 - 15) / 2 = 32
// under integer division.
TEST_F(MenuTest, OneProgramUsesPressEnterAndTheDefaultOrigin) {
  add_program("SPIN.ARJ", "#TITLE Spindle\n#DIR SPIN\n", one_file());
  ASSERT_EQ(run({kHold, 27}), 0);
  EXPECT_EQ(row(0, 19, 2, 11), "Press Enter");
  EXPECT_EQ(row(0, 0, 32, 15), "KEL Productions");
}

// Three holds keep screens 0, 1 and 2. Up on the first entry, three Downs with only two programs,
// and then Left each leave the selection at an end instead of wrapping, and the description window
// follows the selection.
TEST_F(MenuTest, SelectionStopsAtTheEnds) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n#DESC first\n", one_file());
  add_program("B.ARJ", "#TITLE Beta\n#DIR B\n#DESC second\n", one_file());
  run({328, kHold, 336, 336, 336, kHold, 331, kHold, 27});
  EXPECT_EQ(attribute(0, 2, 4), g_colour_set.attribute[2]);  // Up on the first: still the first
  EXPECT_EQ(row(0, 3, 36, 5), "first");
  EXPECT_EQ(attribute(1, 2, 5), g_colour_set.attribute[2]);  // Down thrice: the last
  EXPECT_EQ(attribute(1, 2, 4), g_colour_set.attribute[3]);
  EXPECT_EQ(row(1, 3, 36, 6), "second");
  EXPECT_EQ(attribute(2, 2, 4), g_colour_set.attribute[2]);  // Left: back to the first
}

// F1 opens the program-directory prompt filled with "C:\KEL\". Typing D:\GAMES and Enter stores it
// with a trailing backslash and moves the batch directory to the root of the same drive; F2 then
// Esc shows that cancelling the batch prompt keeps D:\.
TEST_F(MenuTest, F1SetsTheProgramDirectoryAndTheBatchRoot) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  std::vector<int> keys = {315};
  // "C:\KEL\" has seven characters, so seven backspaces empty the prompt.
  for (int i = 0; i < 7; ++i) keys.push_back(8);  // clear "C:\KEL\"
  for (char ch : std::string("D:\\GAMES")) keys.push_back(ch);
  keys.push_back(13);
  keys.push_back(316);  // F2 then Esc: the batch directory stays
  keys.push_back(27);
  keys.push_back(27);
  run(keys);
  EXPECT_STREQ(g_shell.program_directory, "D:\\GAMES\\");
  EXPECT_STREQ(g_shell.batch_directory, "D:\\");
}

// Three backspaces clear the default "C:\"; the typed "c:/bat" is stored upper-cased, with the
// slash turned into a backslash and a trailing backslash added, while the program directory keeps
// its default.
TEST_F(MenuTest, F2SetsOnlyTheBatchDirectory) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  std::vector<int> keys = {316, 8, 8, 8};
  for (char ch : std::string("c:/bat")) keys.push_back(ch);
  keys.insert(keys.end(), {13, 27});
  run(keys);
  EXPECT_STREQ(g_shell.batch_directory, "C:\\BAT\\");
  EXPECT_STREQ(g_shell.program_directory, "C:\\KEL\\");
}

// Each case types a path on Q:, which the fixture does not map; Enter is refused with a message on
// row 17, kept at the hold, and both directories keep their defaults.
TEST_F(MenuTest, ADirectoryOnAMissingDriveChangesNothing) {
  struct Case {
    int key;
    const char* typed;
  } cases[] = {{315, "Q:"}, {315, "q:GAMES"}, {316, "Q:"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // Resetting the fixture per case makes the defaults checked below independent of what an
    // earlier case set.
    TearDown();
    SetUp();
    add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
    std::vector<int> keys = {k.key};
    for (int i = 0; i < 7; ++i) keys.push_back(8);
    for (char ch : std::string(k.typed)) keys.push_back(ch);
    keys.insert(keys.end(), {13, kHold, 27});
    run(keys);
    EXPECT_STREQ(g_shell.program_directory, "C:\\KEL\\");
    EXPECT_STREQ(g_shell.batch_directory, "C:\\");
    // The message quotes the text exactly as typed, lower case included, followed by " !".
    std::string said = std::string("Illegal drive selection ") + k.typed + " !";
    EXPECT_EQ(row(0, 17, 2, static_cast<int>(said.size())), said);
  }
}

// Each case gives a title or description wider or taller than its window, then checks that every
// frame cell from row 3 to 14, the description window's bottom frame and the help text on row 17
// are still intact.
TEST_F(MenuTest, OverlongTitlesAndDescriptionsAreCutToTheirWindows) {
  std::string word(60, 'W');
  std::string lines;
  // Twenty "line" pieces, each ending in a backslash and a newline, come before "last", more than
  // the window has rows.
  for (int i = 0; i < 20; ++i) lines += "line\\\n";
  struct Case {
    const char* what;
    std::string title, desc;
    const char* shown;  // the title's row from column 2, 32 cells
  } cases[] = {
      {"long title", std::string(50, 'T'), "d", "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\xBA"},
      {"word wider than the window", "Alpha", word, "Alpha                          \xBA"},
      {"more lines than the window", "Alpha", lines + "last", "Alpha                          \xBA"},
      {"tab and word at the edge", "Alpha", std::string(40, 'x') + "\tWORD", "Alpha                          \xBA"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    // No newline follows the DESC, so the description runs to the end of the script.
    add_program("A.ARJ", "#TITLE " + k.title + "\n#DIR A\n#DESC " + k.desc, one_file());
    run({kHold, 27});
    // Row 4 from column 2 for 32 cells reaches column 33, the right frame; a 50-character title is
    // cut to 31 cells so the frame cell survives.
    EXPECT_EQ(row(0, 4, 2, 32), k.shown);
    for (int r = 3; r <= 14; ++r) {
      EXPECT_EQ(static_cast<uint8_t>(row(0, r, 0, 1)[0]), 0xBA) << r;   // program window, left
      EXPECT_EQ(static_cast<uint8_t>(row(0, r, 33, 1)[0]), 0xBA) << r;  // and right frame
      EXPECT_EQ(static_cast<uint8_t>(row(0, r, 35, 1)[0]), 0xB3) << r;  // description frames
      EXPECT_EQ(static_cast<uint8_t>(row(0, r, 79, 1)[0]), 0xB3) << r;
    }
    EXPECT_EQ(row(0, 15, 36, 43), std::string(43, '\xC4'));  // its bottom frame
    EXPECT_EQ(row(0, 17, 2, 30), "Welcome to KEL's installations");
  }
}

// Enter asks for the target: the prompt's title is on row 16 at column 31, and the proposal on row
// 22 is the program directory followed by #DIR, "C:\KEL\A". Esc goes back to the menu with the
// help text at the second hold, and no directory is created.
TEST_F(MenuTest, EscInTheTargetQuestionInstallsNothing) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  run({13, kHold, 27, kHold, 27});
  EXPECT_EQ(row(0, 16, 31, 17), "Program-directory");
  EXPECT_EQ(row(0, 22, 2, 10), "C:\\KEL\\A  ");
  EXPECT_EQ(row(1, 17, 2, 30), "Welcome to KEL's installations");  // the help text again
  EXPECT_FALSE(std::filesystem::exists(c("KEL")));
}

// Without #DIR the proposal is the program directory itself, "C:\KEL\", followed by blank cells.
TEST_F(MenuTest, ProgramWithoutDirProposesTheProgramDirectory) {
  add_program("A.ARJ", "#TITLE Alpha\n", one_file());
  run({13, kHold, 27, 27});
  EXPECT_EQ(row(0, 22, 2, 8), "C:\\KEL\\ ");
}

// Alpha is retargeted to the unmapped Q: and Huge is kept on C:, and both are refused with the
// same message. The text shows #SIZE times 1000: 7500 gives 7500000, and 4294967 gives 4294967000,
// just below 2^32 = 4294967296, shown in full.
TEST_F(MenuTest, MissingDriveAndTooLittleSpaceShowMessage20) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n#SIZE 7500\n", one_file());
  add_program("B.ARJ", "#TITLE Huge\n#DIR B\n#SIZE 4294967\n", one_file());
  std::vector<int> keys = {13, 327};
  keys.insert(keys.end(), {339, 'Q'});  // C:\KEL\A becomes Q:\KEL\A
  // After the first refusal, Down selects Huge, Enter opens its target question and Enter accepts
  // C:\KEL\B.
  keys.insert(keys.end(), {13, kHold, 336, 13, 13, kHold, 27});
  run(keys);
  EXPECT_EQ(row(0, 17, 2, 50), "Drive Q: does not exist or has not enough capacity");
  EXPECT_EQ(row(0, 19, 2, 44), "Alpha requires 7500000 bytes on the target d");
  EXPECT_EQ(row(1, 17, 2, 8), "Drive C:");
  EXPECT_EQ(row(1, 19, 2, 32), "Huge requires 4294967000 bytes o");
  EXPECT_FALSE(std::filesystem::exists(c("KEL")));
}

// "SPINDLE:$v;CD $p;SPINDLE" names C:\SPINDLE.BAT; $v becomes "C:", $p the target without its
// drive or trailing backslash, and each ";" a CR LF, with no line end after the last command.
TEST_F(MenuTest, InstallWithABatchFile) {
  add_program("SPIN.ARJ", "#TITLE Spindle\n#DIR SPINDLE\n#BATCH SPINDLE:$v;CD $p;SPINDLE\n#DESC d\n",
              one_file("SPINDLE.EXE"));
  add_program("B.ARJ", "#TITLE Beta\n#DIR B\n", one_file());
  // The first Enter opens the target question, the second accepts the proposed C:\KEL\SPINDLE and
  // installs.
  run({13, 13, kHold, 27});
  EXPECT_EQ(read_file(c("KEL/SPINDLE/SPINDLE.EXE")).size(), 4u);
  std::vector<uint8_t> batch = read_file(c("SPINDLE.BAT"));
  EXPECT_EQ(std::string(batch.begin(), batch.end()), "C:\r\nCD \\KEL\\SPINDLE\r\nSPINDLE");
  EXPECT_EQ(row(0, 17, 2, 31), "Spindle installed successfully ");
  EXPECT_EQ(row(0, 18, 2, 23), "Start the program with:");
  EXPECT_EQ(row(0, 19, 2, 14), "C:\\SPINDLE.BAT");
  EXPECT_EQ(row(0, 21, 2, 30), "Select another program to inst");
  // After the install the menu keeps the installed program selected.
  EXPECT_EQ(attribute(0, 2, 4), g_colour_set.attribute[2]);  // the same program stays selected
}

TEST_F(MenuTest, InstallWithoutABatchFileAndWithOneProgram) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  run({13, 13, kHold, 27});
  EXPECT_EQ(row(0, 17, 2, 29), "Alpha installed successfully ");
  // With only one program, row 19 suggests installing it again instead of choosing another.
  EXPECT_EQ(row(0, 19, 2, 30), "You may install this program a");
}

// With the archive gone from A:, the install asks for disk 01; Esc at that prompt aborts, and
// screen 1 shows the abort on row 18.
TEST_F(MenuTest, FailedInstallShowsMessage21) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  std::filesystem::remove(a("A.ARJ"));
  run({13, 13, kHold, 27, kHold, 27});  // Esc at the disk prompt
  EXPECT_EQ(row(0, 17, 2, 41), "Please insert Disk 01 and press any key !");
  EXPECT_EQ(row(1, 18, 2, 29), "Installation of Alpha aborted");
}

// Each case puts a bad member before LAST.DAT: one with a wrong CRC, one whose name climbs out of
// the target, and one with an unknown method. The install goes on, so LAST.DAT and ALPHA.BAT are
// written, yet the result says aborted, and row 18 keeps the bad member's message.
TEST_F(MenuTest, AnInstallThatSkippedOrDamagedAMemberIsNoSuccess) {
  ArjMember damaged = stored_member("BAD.DAT", {'b', 'a', 'd'});
  // Flipping the lowest bit makes the stored CRC disagree with the member's data.
  damaged.crc ^= 1;
  ArjMember unknown_method = stored_member("NEW.DAT", {'n'});
  unknown_method.method = 9;
  struct Case {
    const char* what;
    ArjMember member;
    const char* kept;  // row 18: the member's message, kept after the later members' ones
  } cases[] = {
      {"CRC error", damaged, "C:\\KEL\\A\\BAD.DAT CRC error!"},
      {"name outside the target", stored_member("..\\UP.DAT", {'u'}), "..\\UP.DAT skipped"},
      {"method it cannot unpack", unknown_method, "C:\\KEL\\A\\NEW.DAT skipped"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n#BATCH ALPHA:ALPHA", {k.member, stored_member("LAST.DAT", {'l'})});
    add_program("B.ARJ", "#TITLE Beta\n#DIR B\n", one_file());
    run({13, 13, kHold, 27});
    // With two programs, row 17 carries the abort heading and row 20 asks for another selection.
    EXPECT_EQ(row(0, 17, 2, 32), "Installation of Alpha aborted ! ");
    EXPECT_EQ(row(0, 18, 2, static_cast<int>(std::strlen(k.kept))), k.kept);
    EXPECT_EQ(row(0, 20, 2, 30), "Select another program to inst");
    EXPECT_EQ(read_file(c("KEL/A/LAST.DAT")).size(), 1u);  // the members after it were installed
    EXPECT_TRUE(file_exists(c("ALPHA.BAT")));               // and the rest of the install done
  }
}

// The files are installed, but a batch file that was not written is no place to
// start the program from, and a command too long for a command tail is not run:
// the result says what was skipped instead.
TEST_F(MenuTest, APostInstallActionNotDoneIsNamedAsSkipped) {
  // "echo " (5) plus 130 x plus " > RAN.TXT" (10) makes 145 characters; row 18 shows its start.
  std::string long_command = "echo " + std::string(130, 'x') + " > RAN.TXT";
  struct Case {
    const char* what;
    std::string script;
    const char* skipped;  // row 18
  } cases[] = {
      {"a device as the batch file's name", "#BATCH CON:ECHO", "C:\\CON.BAT skipped"},
      {"a missing batch directory", "#BATDIR C:\\NONE\\\n#BATCH ALPHA:ECHO", "C:\\NONE\\ALPHA.BAT skipped"},
      {"a command too long for a command tail", "#EXEC " + long_command, "echo xxxxxxxxxxxxxxxxxxxxxxx"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n" + k.script, one_file());
    ::setenv("COMSPEC", "/bin/sh", 1);
    // With COMSPEC set, an #EXEC command that ran would write RAN.TXT; its absence below shows
    // that it was skipped.
    run({13, 13, kHold, 27});
    ::unsetenv("COMSPEC");
    EXPECT_EQ(row(0, 17, 2, 31), "Alpha installed successfully ! ");
    EXPECT_EQ(row(0, 18, 2, static_cast<int>(std::strlen(k.skipped))), k.skipped);
    // No row from 17 to 22 offers a start line, since no batch file was written.
    for (int r = 17; r < 23; ++r) EXPECT_EQ(row(0, r, 2, 23).find("Start the program with"), std::string::npos);
    EXPECT_FALSE(file_exists(c("KEL/A/RAN.TXT")));
    EXPECT_FALSE(file_exists(c("CON.BAT")));
  }
}

// Seven "MEMBERSn\" pieces of 9 characters make 63; "ABC.TXT" brings it to 70 and, below the
// 9-character C:\KEL\A\, to 79, while "ABCD.TXT" makes 80. Both programs use #DIR A, so Beta's
// member is refused and its install is reported aborted.
TEST_F(MenuTest, AMemberPathOfSeventyNineCharactersFits) {
  // Below C:\\KEL\\A\\ (9 characters) a member name of 70 makes 79; one more does not fit.
  std::string member;
  for (int i = 0; i < 7; ++i) member += "MEMBERS" + std::to_string(i) + "\\";
  ASSERT_EQ(member.size(), 63u);
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A", {stored_member(member + "ABC.TXT", {'m'})});
  add_program("B.ARJ", "#TITLE Beta\n#DIR A", {stored_member(member + "ABCD.TXT", {'m'})});
  // Install Alpha and hold, then Down to Beta, install it and hold again.
  run({13, 13, kHold, 336, 13, 13, kHold, 27});
  EXPECT_EQ(row(0, 17, 2, 31), "Alpha installed successfully ! ");
  EXPECT_EQ(row(1, 17, 2, 30), "Installation of Beta aborted !");
  std::string host = member;
  // Host paths use "/", so the member's backslashes are turned into separators to find the file
  // under the mapped C:.
  for (char& ch : host) ch = ch == '\\' ? '/' : ch;
  EXPECT_EQ(read_file(c("KEL/A/" + host + "ABC.TXT")).size(), 1u);
}

// The console reports a non-text mode once the #EXEC program has returned, so setting up the next
// screen shows the initialisation error on row 17; the key loop still ends with status 0 after
// Esc.
TEST_F(MenuTest, EachScreenSetUpChecksTheVideoModeAgain) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n#EXEC true", one_file());
  add_program("B.ARJ", "#TITLE Beta\n#DIR B\n", one_file());
  console_->mode_after_program = platform::kModeNotText;  // the terminal shrank meanwhile
  ::setenv("COMSPEC", "/bin/sh", 1);
  int status = run({13, 13, kHold, 27});
  ::unsetenv("COMSPEC");
  EXPECT_EQ(row(0, 17, 2, 49), "Initialisation-error. Use online-mode (-f<name>)!");  // and the key loop
  EXPECT_EQ(status, 0);
}

// The damaged member leaves the install incomplete: the menu shows the abort and waits for a key
// ("x") before it runs the #EXEC command in the target and redraws the menu.
TEST_F(MenuTest, AnIncompleteInstallWaitsForAKeyBeforeItsRunCommand) {
  ArjMember damaged = stored_member("BAD.DAT", {'b'});
  damaged.crc ^= 1;
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n#EXEC echo ran > RAN.TXT", {damaged});
  ::setenv("COMSPEC", "/bin/sh", 1);
  run({13, 13, kHold, 'x', kHold, 27});
  ::unsetenv("COMSPEC");
  EXPECT_EQ(row(0, 17, 2, 32), "Installation of Alpha aborted ! ");  // held at the wait
  EXPECT_EQ(row(1, 17, 2, 30), "Welcome to KEL's installations");
  EXPECT_TRUE(file_exists(c("KEL/A/RAN.TXT")));
}

// Beta is installed after Down. Its #EXEC expands "$v$p" to "C:\KEL\B", and pwd prints the host
// path of the mapped target ending in /c/KEL/B, so the command ran there. The menu is then redrawn
// with the first program, Alpha, selected.
TEST_F(MenuTest, RunCommandRedrawsWithTheFirstProgramSelected) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  add_program("B.ARJ", "#TITLE Beta\n#DIR B\n#EXEC echo '$v$p' > RAN.TXT; pwd >> RAN.TXT\n", one_file());
  ::setenv("COMSPEC", "/bin/sh", 1);
  run({336, 13, 13, kHold, 27});
  ::unsetenv("COMSPEC");
  std::vector<uint8_t> ran = read_file(c("KEL/B/RAN.TXT"));
  std::string text(ran.begin(), ran.end());
  EXPECT_EQ(text.substr(0, 9), "C:\\KEL\\B\n");  // run in the target directory
  EXPECT_NE(text.find("/c/KEL/B\n"), std::string::npos) << text;
  EXPECT_EQ(attribute(0, 2, 4), g_colour_set.attribute[2]);
  EXPECT_EQ(attribute(0, 2, 5), g_colour_set.attribute[3]);
  EXPECT_EQ(row(0, 17, 2, 30), "Welcome to KEL's installations");
}

// With no hold in the script this reads the live screen after Esc: with no closing page in the
// catalog it is blank in role 7, with the cursor at the top left.
TEST_F(MenuTest, ClosingPages) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  // None: the screen is left cleared in role 7 with the cursor at (0, 0).
  run({27});
  EXPECT_EQ(screen_char(10, 10), ' ');
  EXPECT_EQ(screen_attribute(10, 10), g_colour_set.attribute[7]);
  int column, r;
  platform::bios_cursor_position(column, r);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(r, 0);
}

TEST_F(MenuTest, ClosingPageThirty) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  // The extra text adds messages 30 and 40; page 30 is kept at the hold, framed from row 0 in role
  // 1, and the one Enter after it ends the run, leaving no key unread.
  run({27, kHold, 13}, "30:\r\nGoodbye page\r\n40:\r\nNever\r\n");
  EXPECT_EQ(row(0, 1, 2, 12), "Goodbye page");
  EXPECT_EQ(static_cast<uint8_t>(row(0, 0)[0]), 0xC9);
  EXPECT_EQ(attribute(0, 0, 0), g_colour_set.attribute[1]);
  EXPECT_EQ(console_->keys.size(), 0u);
}

TEST_F(MenuTest, ClosingPagesFortyToFortyThree) {
  add_program("A.ARJ", "#TITLE Alpha\n#DIR A\n", one_file());
  std::string pages;
  // Each page is "nn:\r\n" followed by its text, e.g. "40:\r\nPage 40\r\n".
  for (int p = 40; p <= 43; ++p) pages += std::to_string(p) + ":\r\nPage " + std::to_string(p) + "\r\n";
  // Up on 40 stays; Down to 41; Enter to 42, 43; Down on 43 stays; Enter ends.
  run({27, 328, kHold, 336, kHold, 13, 13, 336, kHold, 13}, pages);
  EXPECT_EQ(row(0, 1, 2, 7), "Page 40");
  EXPECT_EQ(row(1, 1, 2, 7), "Page 41");
  EXPECT_EQ(row(2, 1, 2, 7), "Page 43");
  EXPECT_TRUE(console_->keys.empty());
  int column, r;
  platform::bios_cursor_position(column, r);
  // After the last page the cursor is left on row 23.
  EXPECT_EQ(r, 23);
}

}  // namespace
}  // namespace kel
