// SETUP.EXE on DOS (DOSBox) against the same image run by the Linux host: the
// files installed, the exit status, the teletype text and the menu's screens
// must be the same. The DOS side is the engine's test build (keys from a file,
// screens written to files); the archives are made by Debian's arj from the
// reference tree, as tests/data/make-archives.sh makes them, with an install
// script as their comment.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "archive/extract.h"
#include "console_support.h"
#include "crafted_inputs.h"
#include "dosbox_support.h"
#include "floppy_image.h"
#include "installer_support.h"
#include "platform/files.h"
#include "platform/linux/cp437.h"
#include "shell/startup.h"
#include "test_support.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

const std::string kTree = KEL_SOURCE_DIR "/tests/data/archives/tree";
const std::string kTestEngine = KEL_BINARY_DIR "/dos/SETUPT.EXE";

constexpr int kScreenBytes = 4000;
using Screen = std::string;  // 80 x 25 cells of (character, attribute)

// Makes NAME.ARJ (and its volumes) in folder from the reference tree.
void make_archive(const std::string& folder, const std::string& name, const std::string& options,
                  const std::string& script, const std::string& members = "'*'") {
  write_file(folder + "/" + name + ".scr", script);
  ASSERT_EQ(run_command("cd " + kTree + " && arj a " + options + " -y -z" + folder + "/" + name + ".scr " + folder +
                        "/" + name + ".ARJ " + members + " >/dev/null"),
            0);
  fs::remove(folder + "/" + name + ".scr");
}

// force: archives that break the installer's rules on purpose go in as well.
void make_image(const std::string& image, const std::vector<std::string>& archives, bool force = false) {
  std::string cmd = kKelpackBinary + " image --engine " + kTestEngine + (force ? " --force" : "") + " --output " + image;
  for (const auto& a : archives) cmd += " " + a;
  ASSERT_EQ(run_command(cmd + " >/dev/null"), 0);
}

// The Linux host's standard output in code page 437: it writes the PC's
// characters above 127 as UTF-8, where DOS shows the bytes themselves.
std::string as_code_page_437(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    int more = c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (more == 2 ? 0x0F : 0x1F);
    for (int k = 0; k < more && i + 1 < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    out += static_cast<char>(platform::unicode_to_cp437(cp));
  }
  return out;
}

// The screen as the BIOS teletype leaves it after the Linux host's standard
// output on a cleared 80 x 25 screen, row by row: characters only (the
// teletype keeps the attributes).
std::vector<std::string> teletype_rows(const std::string& utf8_text) {
  const std::string text = as_code_page_437(utf8_text);
  std::vector<std::string> rows(25, std::string(80, ' '));
  int row = 0, column = 0;
  auto line_feed = [&] {
    if (++row == 25) {
      rows.erase(rows.begin());
      rows.push_back(std::string(80, ' '));
      row = 24;
    }
  };
  for (unsigned char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      column = 0;  // the Linux host writes the core's CR LF as a line end
      line_feed();
    } else if (c == 8) {
      if (column > 0) --column;
    } else if (c != 7) {
      rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = static_cast<char>(c);
      if (++column == 80) {
        column = 0;
        line_feed();
      }
    }
  }
  return rows;
}

std::vector<std::string> screen_rows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(screen.at(static_cast<size_t>(2 * (r * 80 + c))));
    rows.push_back(s);
  }
  return rows;
}

std::string show(const std::vector<std::string>& rows) {
  std::string s;
  for (const auto& r : rows) s += "|" + r + "|\n";
  return s;
}

struct DosRun {
  DosboxResult result;
  std::vector<Screen> screens;  // at each wait for a key, then at the end
};

// Runs A:\SETUP.EXE with the flags in DOSBox; keys as DOS character input
// gives them (0 and the scan code for an extended key).
DosRun run_on_dos(TempDirs& dirs, const std::string& a, const std::string& c, const std::string& flags,
                  const std::string& keys = "", const std::string& machine = "svga_s3",
                  const std::vector<std::pair<char, std::string>>& floppy_images = {}) {
  std::string harness = dirs.make("harness");
  for (const auto& entry : fs::directory_iterator(harness)) fs::remove(entry.path());
  write_file(harness + "/KEYS.BIN", keys);
  DosboxRun run;
  run.drives = {{'A', a}, {'C', c}};
  run.floppy_images = floppy_images;
  run.environment = {"KELKEYS=H:\\KEYS.BIN", "KELDUMP=H:"};
  run.command = "A:\\SETUP.EXE" + flags;
  run.machine = machine;
  DosRun r;
  r.result = run_in_dosbox(run, harness);
  for (int i = 0;; ++i) {
    char name[24];  // room for any int, so the format is never cut
    std::snprintf(name, sizeof name, "/SCR%03d.BIN", i);
    if (!file_exists(harness + name)) break;
    std::vector<uint8_t> bytes = read_file(harness + name);
    r.screens.emplace_back(bytes.begin(), bytes.end());
  }
  return r;
}

std::string run_on_linux(const std::string& a, const std::string& c, const std::string& flags, int* status,
                         const std::string& more_drives = "") {
  return run_output("cd " + c + " && env -u COMSPEC TZ=UTC KEL_DRIVE_A=" + a + " KEL_DRIVE_C=" + c + " " + more_drives +
                        kKelinst + " " + a + "/SETUP.EXE" + flags + " </dev/null 2>/dev/null",
                    status);
}

struct DirectCase {
  const char* name;
  const char* arj_options;  // as tests/data/make-archives.sh makes the reference archive
  bool beside_image;        // volumes lie beside the image on A:, not in it
  bool damaged;             // one byte of the first member's packed data is flipped
};

class DosInstallTest : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DosInstallTest, DirectInstallIsTheLinuxHostsInstall) {
  const DirectCase& k = GetParam();
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, k.name, k.arj_options, std::string("#DIR ") + k.name + "\n#TITLE The " + k.name + " test");
  std::vector<std::string> in_image;
  if (k.beside_image) {
    for (const auto& entry : fs::directory_iterator(work)) fs::copy_file(entry.path(), a + "/" + entry.path().filename().string());
    make_archive(work, "HOST", "-m1", "#DIR HOST", "sub/deep/x.txt");
    in_image.push_back(work + "/HOST.ARJ");
  } else {
    in_image.push_back(work + "/" + k.name + ".ARJ");
  }
  if (k.damaged) {
    std::vector<uint8_t> bytes = read_file(in_image[0]);
    // Behind the main header and the first member's header (x.txt, 3 bytes).
    size_t at = bytes.size() - 200;
    bytes[at] ^= 0x55;
    write_file(in_image[0], bytes);
  }
  make_image(a + "/SETUP.EXE", in_image);

  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, std::string(" -F ") + k.name);
  int linux_status = -1;
  std::string said = run_on_linux(a, linux_c, std::string(" -F ") + k.name, &linux_status);

  ASSERT_TRUE(dos.result.ended) << "DOSBox did not end within its limit";
  EXPECT_EQ(dos.result.status, linux_status);
  EXPECT_EQ(linux_status, k.damaged ? 2 : 0) << said;
  auto installed = tree_of(dos_c);
  EXPECT_EQ(installed, tree_of(linux_c));
  EXPECT_FALSE(installed.empty());
  ASSERT_EQ(dos.screens.size(), 1u);
  EXPECT_EQ(show(screen_rows(dos.screens[0])), show(teletype_rows(said)));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, DosInstallTest,
    ::testing::Values(DirectCase{"M0", "-m0 -r", false, false}, DirectCase{"M1", "-m1 -r", false, false},
                      DirectCase{"M2", "-m2 -r", false, false}, DirectCase{"M3", "-m3 -r", false, false},
                      DirectCase{"M4", "-m4 -r", false, false}, DirectCase{"DOS", "-m1 -r -2d", false, false},
                      DirectCase{"TEXT", "-m1 -t1 -2d", false, false},
                      DirectCase{"VOL", "-m1 -v10000 -r -2d", true, false},
                      DirectCase{"STORED", "-m0 -v40000 -r -2d", true, false},
                      DirectCase{"BROKEN", "-m1 -r -2d", false, true}),
    [](const ::testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

// A volume that is not there: the installer asks for its disk, and with no
// key to come the wait ends as Esc; DOSBox ends, and both hosts agree.
TEST(DosInstall, MissingVolumePromptsAndEnds) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, "VOL", "-m1 -v10000 -r -2d", "#DIR VOL");
  fs::copy_file(work + "/VOL.ARJ", a + "/VOL.ARJ");  // VOL.A01 is missing
  make_archive(work, "HOST", "-m1", "#DIR HOST", "sub/deep/x.txt");
  make_image(a + "/SETUP.EXE", {work + "/HOST.ARJ"});
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, " -F VOL");
  int linux_status = -1;
  std::string said = run_on_linux(a, linux_c, " -F VOL", &linux_status);
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, linux_status);
  ASSERT_FALSE(dos.screens.empty());
  std::string text = show(screen_rows(dos.screens.back()));
  EXPECT_EQ(text, show(teletype_rows(said)));
  EXPECT_NE(text.find("insert Disk 02"), std::string::npos) << text;
  EXPECT_EQ(tree_of(dos_c), tree_of(linux_c));
}

// Hostile input ends the same way on both hosts: the crafted inputs of
// crafted_inputs.h (a decompression bomb, continuations that do not start where
// their member stopped, an empty second volume, scripts whose directories name
// DOS devices, a cut header). Same files (none of the failed member), same
// status, same text.
TEST(DosInstall, CraftedInputsEndAsOnLinux) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  std::vector<std::string> carried = put_crafted_inputs(a, work);
  ASSERT_FALSE(carried.empty());
  make_image(a + "/SETUP.EXE", carried, true);
  for (const CraftedCase& k : crafted_cases()) {
    SCOPED_TRACE(k.name);
    std::string dos_c = dirs.make(std::string("dos_c_") + k.name), linux_c = dirs.make(std::string("linux_c_") + k.name);
    DosRun dos = run_on_dos(dirs, a, dos_c, std::string(" -F ") + k.name);
    int linux_status = -1;
    std::string said = run_on_linux(a, linux_c, std::string(" -F ") + k.name, &linux_status);
    ASSERT_TRUE(dos.result.ended) << "DOSBox did not end within its limit";
    EXPECT_EQ(linux_status, k.status) << said;
    EXPECT_EQ(dos.result.status, linux_status);
    EXPECT_NE(said.find(crafted_message(k)), std::string::npos) << said;
    EXPECT_EQ(tree_of(dos_c), tree_of(linux_c));
    EXPECT_FALSE(fs::exists(linux_c + "/KEL/CRAFT/BIG.BIN"));
    EXPECT_FALSE(fs::exists(linux_c + "/KEL/CRAFT/SMALL.TXT"));
    ASSERT_FALSE(dos.screens.empty());
    EXPECT_EQ(show(screen_rows(dos.screens.back())), show(teletype_rows(said)));
  }
}

// Start-up and command-line failures end as on the Linux host: the same text
// and exit status (255 without a payload, 1 after a usage error).
TEST(DosInstall, StartUpFailuresEndAsOnLinux) {
  struct Case {
    const char* flags;
    bool payload;
    int status;
  };
  for (const Case& k : {Case{"", false, 255}, Case{" -Q", true, 1}, Case{" -W", true, 1}}) {
    SCOPED_TRACE(std::string("flags '") + k.flags + "'");
    TempDirs dirs;
    std::string work = dirs.make("work"), a = dirs.make("a");
    if (k.payload) {
      make_archive(work, "HOST", "-m1", "#DIR HOST", "sub/deep/x.txt");
      make_image(a + "/SETUP.EXE", {work + "/HOST.ARJ"});
    } else {
      fs::copy_file(kTestEngine, a + "/SETUP.EXE");
    }
    std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
    DosRun dos = run_on_dos(dirs, a, dos_c, k.flags);
    int linux_status = -1;
    std::string said = run_on_linux(a, linux_c, k.flags, &linux_status);
    ASSERT_TRUE(dos.result.ended);
    EXPECT_EQ(linux_status, k.status);
    EXPECT_EQ(dos.result.status, k.status);
    ASSERT_EQ(dos.screens.size(), 1u);
    EXPECT_EQ(show(screen_rows(dos.screens[0])), show(teletype_rows(said)));
  }
}

// A read-only file where a member goes: DOS refuses to create over it, and the
// installer says it cannot open the file, leaves it as it was and ends as an
// incomplete install, as the Linux host does with a file without write bits.
// DOSBox's disk images truncate such a file on create all the same.
TEST(DosInstall, ReadOnlyFileInTheWayStaysAsItWas) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, "TOOLS", "-m1 -2d", "#DIR TOOLS", "text.txt");
  make_image(a + "/SETUP.EXE", {work + "/TOOLS.ARJ"});
  const std::string old_text = "old text\r\n";
  std::string floppy = dirs.path("d.img");
  write_floppy_image(floppy, {{"TOOLS", "", 0x10}, {"TOOLS\\TEXT.TXT", old_text, 0x21}});
  std::vector<uint8_t> floppy_before = read_file(floppy);
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c"), linux_d = dirs.make("linux_d/TOOLS");
  write_file(linux_d + "/TEXT.TXT", old_text);
  fs::permissions(linux_d + "/TEXT.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  DosRun dos = run_on_dos(dirs, a, dos_c, " -F TOOLS -O D:\\", "", "svga_s3", {{'D', floppy}});
  int linux_status = -1;
  std::string said = run_on_linux(a, linux_c, " -F TOOLS -O D:\\\\", &linux_status,
                                  "KEL_DRIVE_D=" + dirs.path("linux_d") + " ");

  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(linux_status, 2) << said;
  EXPECT_EQ(dos.result.status, linux_status);
  ASSERT_EQ(dos.screens.size(), 1u);
  std::string text = show(screen_rows(dos.screens[0]));
  EXPECT_EQ(text, show(teletype_rows(said)));
  EXPECT_NE(text.find("D:\\TOOLS\\TEXT.TXT"), std::string::npos) << text;
  EXPECT_TRUE(read_file(floppy) == floppy_before) << "the disk was written";
  EXPECT_EQ(read_file(linux_d + "/TEXT.TXT"), std::vector<uint8_t>(old_text.begin(), old_text.end()));
}

// The Linux host's screens for the same image and keys: the installer run
// in-process over the virtual DOS machine with a scripted keyboard that types
// each key only when the installer waits, keeping the screen of that moment.
std::vector<Screen> linux_screens(const std::string& a, const std::string& c, const std::vector<int>& keys,
                                  uint8_t mode = 3) {
  platform::ScriptedConsole& console = use_scripted_console({}, mode);
  uint32_t tick = 1u << 20;
  for (int k : keys) {
    console.keys.push_back({k, tick});
    tick += 1u << 20;
  }
  shell_reset();
  reset_archive_machine(a, c);
  const char* argv[] = {"A:\\SETUP.EXE", nullptr};
  installer_main(1, argv);
  close_output();
  platform::dos_close_all();
  std::vector<Screen> screens = console.held_screens;
  screens.push_back(console.shown_cells);
  return screens;
}

void expect_same_screens(const std::vector<Screen>& dos, const std::vector<Screen>& linux) {
  ASSERT_EQ(dos.size(), linux.size());
  for (size_t i = 0; i < dos.size(); ++i) {
    ASSERT_EQ(dos[i].size(), static_cast<size_t>(kScreenBytes));
    EXPECT_EQ(show(screen_rows(dos[i])), show(screen_rows(linux[i]))) << "screen " << i;
    EXPECT_TRUE(dos[i] == linux[i]) << "screen " << i << ": the attributes differ";
  }
}

constexpr char kDown[] = {0, 0x50};

// The menu cell for cell: the first screen (with an archive found beside the
// image through find first and next), a moved selection, the target editor, a
// finished install, and the closing page at Esc.
TEST(DosMenu, ScreensAreTheLinuxHostsScreens) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, "GAME", "-m1 -r -2d", "#DIR GAME\n#TITLE Game\n#DESC A game to play.\\\nIt spins.");
  make_archive(work, "TOOLS", "-m4 -2d", "#DIR TOOLS\n#TITLE Tools\n#DESC Tools to use.", "text.txt");
  make_image(a + "/SETUP.EXE", {work + "/GAME.ARJ", work + "/TOOLS.ARJ"});
  make_archive(a, "EXTRA", "-m1 -2d", "#DIR EXTRA\n#TITLE Extra beside", "sub/deep/x.txt");
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  std::string keys = std::string(kDown, 2) + "\r\r\r\x1b";
  DosRun dos = run_on_dos(dirs, a, dos_c, "", keys);
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, 0);
  std::vector<Screen> linux = linux_screens(a, linux_c, {336, 13, 13, 13, 27});
  expect_same_screens(dos.screens, linux);
  ASSERT_FALSE(dos.screens.empty());
  EXPECT_NE(show(screen_rows(dos.screens[0])).find("Extra beside"), std::string::npos);
  EXPECT_EQ(tree_of(dos_c), tree_of(linux_c));
  EXPECT_TRUE(file_exists(dos_c + "/KEL/TOOLS/TEXT.TXT"));
}

// What the installer does not do, it says alike on both hosts: a batch file
// named after a device is not written and a run command too long for a command
// tail is not run (the result names both, with no "Start the program with"), and
// a directory below a device cannot be made.
TEST(DosMenu, ActionsNotDoneAndDeviceDirectoriesShowAsOnLinux) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, "ONE", "-m1 -2d", "#DIR ONE\n#TITLE One\n#BATCH CON:ECHO\n#EXEC " + std::string(130, 'x'),
               "sub/deep/x.txt");
  make_archive(work, "TWO", "-m1 -2d", "#DIR NUL\\X\n#TITLE Two", "sub/deep/x.txt");
  make_image(a + "/SETUP.EXE", {work + "/ONE.ARJ", work + "/TWO.ARJ"}, true);
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, "", "\r\r" + std::string(kDown, 2) + "\r\r\x1b");
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, 0);
  expect_same_screens(dos.screens, linux_screens(a, linux_c, {13, 13, 336, 13, 13, 27}));
  EXPECT_EQ(tree_of(dos_c), tree_of(linux_c));
  EXPECT_FALSE(file_exists(linux_c + "/CON.BAT"));
  std::string all;
  for (const Screen& screen : dos.screens) all += show(screen_rows(screen));
  EXPECT_NE(all.find("C:\\CON.BAT skipped"), std::string::npos) << all;
  EXPECT_NE(all.find("xxxxxxxxxx skipped"), std::string::npos) << all;
  EXPECT_EQ(all.find("Start the program with"), std::string::npos) << all;
  EXPECT_NE(all.find("Cannot creat subdirectory C:\\KEL\\NUL\\X"), std::string::npos) << all;
}

// A full program table: ten programs whose descriptions run to a kilobyte each.
// Their texts and the catalog share the DOS engine's data segment with its
// buffers and stack; the menu must come up as on the Linux host, not end in
// "Out of memory".
TEST(DosMenu, TenProgramsWithLongDescriptionsShowTheMenu) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  std::vector<std::string> archives;
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i);
    std::string script = "#DIR P" + n + "\n#TITLE Program " + n + "\n#DESC ";
    for (int line = 0; line < 20; ++line) script += "Line " + std::to_string(line) + " of what program " + n + " does for you.\\\n";
    make_archive(work, "P" + n, "-m1 -2d", script + "The end.", "text.txt");
    archives.push_back(work + "/P" + n + ".ARJ");
  }
  make_image(a + "/SETUP.EXE", archives);
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, "", "\x1b");
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, 0);
  expect_same_screens(dos.screens, linux_screens(a, linux_c, {27}));
}

// The most the program table can hold: ten programs, each script as long as an
// archive comment the installer reads (2047 characters), with every text a program keeps (TITLE,
// DIR, BATCH, CONFECT, EXEC and a DESC that fills the rest). All of it stays in
// the DOS engine's heap beside the catalog; the menu must come up as on Linux.
TEST(DosMenu, TenProgramsWithTheLongestScriptsShowTheMenu) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  std::vector<std::string> archives;
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i);
    std::string script = "#ORIG Ten programs, each with the longest script\n#TITLE Program " + n +
                         ", the one with the longest title a menu line holds\n#DIR P" + n + "\n#BATCH P" + n +
                         ":$v;CD $p;P" + n + "\n#CONFECT P" + n + ".EXE\n#EXEC TYPE $p\\README.TXT\n#DESC ";
    for (int line = 0; script.size() < 2047; ++line)
      script += "Line " + std::to_string(line) + " of what program " + n + " does for you.\\\n";
    script.resize(2047);
    script.back() = '.';  // a line end there would be cut off
    write_file(work + "/P" + n + ".scr", script);
    ASSERT_EQ(run_command(kKelpackBinary + " create -q --script " + work + "/P" + n + ".scr " + work + "/P" + n +
                          ".ARJ " + kTree + " >/dev/null"),
              0);
    archives.push_back(work + "/P" + n + ".ARJ");
  }
  make_image(a + "/SETUP.EXE", archives);
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, "", "\x1b");
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, 0);
  expect_same_screens(dos.screens, linux_screens(a, linux_c, {27}));
}

// On a monochrome card (mode 7) the screen lies at B000h and takes the
// monochrome colours, as on the Linux host without colours.
TEST(DosMenu, MonochromeScreensAreTheLinuxHostsScreens) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, "GAME", "-m1 -2d", "#DIR GAME\n#TITLE Game\n#DESC A game to play.", "sub/deep/x.txt");
  make_archive(work, "TOOLS", "-m1 -2d", "#DIR TOOLS\n#TITLE Tools", "text.txt");
  make_image(a + "/SETUP.EXE", {work + "/GAME.ARJ", work + "/TOOLS.ARJ"});
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, "", std::string(kDown, 2) + "\x1b", "hercules");
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, 0);
  expect_same_screens(dos.screens, linux_screens(a, linux_c, {336, 27}, 7));
}

// A run command goes through COMMAND.COM in the target directory, and the
// menu screen comes back afterwards, as on the Linux host.
TEST(DosMenu, RunCommandRunsInTheTargetAndTheScreenComesBack) {
  TempDirs dirs;
  std::string work = dirs.make("work"), a = dirs.make("a");
  make_archive(work, "GAME", "-m1 -2d", "#DIR GAME\n#TITLE Game\n#EXEC echo ran> RAN.TXT", "sub/deep/x.txt");
  make_image(a + "/SETUP.EXE", {work + "/GAME.ARJ"});
  std::string dos_c = dirs.make("dos_c"), linux_c = dirs.make("linux_c");
  DosRun dos = run_on_dos(dirs, a, dos_c, "", "\r\r\r\x1b");
  ASSERT_TRUE(dos.result.ended);
  EXPECT_EQ(dos.result.status, 0);
  EXPECT_TRUE(file_exists(dos_c + "/KEL/GAME/RAN.TXT"));
  std::vector<Screen> linux = linux_screens(a, linux_c, {13, 13, 13, 27});
  EXPECT_TRUE(file_exists(linux_c + "/KEL/GAME/RAN.TXT"));
  expect_same_screens(dos.screens, linux);
}

}  // namespace
}  // namespace kel
