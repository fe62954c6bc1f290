// The installer's menu in a real terminal (tmux at 80x25), end to end.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <thread>

#include "arj_builder.h"
#include "installer_support.h"
#include "terminal_support.h"
#include "test_support.h"
#include "watchdog.h"

namespace kel {
namespace {

class MenuTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dist_ = dirs_.make("dist");
    work_ = dirs_.make("work");
  }
  std::string command() const {
    return "cd " + work_ + " && KEL_DRIVE_A=" + dist_ + " KEL_DRIVE_C=" + work_ + " " + kKelinst + " " + dist_ +
           "/SETUP.EXE";
  }
  TempDirs dirs_;
  std::string dist_, work_;
};

TEST_F(MenuTerminalTest, MenuInstallAndLeave) {
  std::string trees = dirs_.make("trees");
  write_tree(trees + "/one", {{"ONE.EXE", "first program"}, {"DOC/ONE.TXT", "docs"}});
  write_tree(trees + "/two", {{"TWO.EXE", "second program"}});
  ASSERT_EQ(pack_archive(dist_ + "/ONE.ARJ", trees + "/one",
                         "#ORIG The Origin\n#TITLE Program One\n#DIR ONE\n#DESC First description"),
            0);
  ASSERT_EQ(pack_archive(dist_ + "/TWO.ARJ", trees + "/two", "#TITLE Program Two\n#DIR TWO\n#DESC Second one"), 0);
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {dist_ + "/ONE.ARJ", dist_ + "/TWO.ARJ"}), 0);
  std::filesystem::remove(dist_ + "/ONE.ARJ");
  std::filesystem::remove(dist_ + "/TWO.ARJ");

  TmuxSession tmux(command());
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  std::string screen = tmux.wait_for("First description");
  EXPECT_NE(screen.find("╔══════Installable programs══════╗"), std::string::npos) << screen;
  EXPECT_NE(screen.find("The Origin"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Program One"), std::string::npos) << screen;
  tmux.send_keys("Down");
  screen = tmux.wait_for("Second one");
  EXPECT_EQ(screen.find("First description"), std::string::npos) << screen;
  tmux.send_keys("Enter");
  screen = tmux.wait_for("Program-directory");
  // The preset stands on row 22.
  size_t row = 0, at = 0;
  for (size_t i = 0; i < 22; ++i) at = screen.find('\n', at) + 1, ++row;
  EXPECT_EQ(screen.substr(at, screen.find('\n', at) - at).find("C:\\KEL\\TWO"), 4u) << screen;
  tmux.send_keys("Enter");
  screen = tmux.wait_for("installed successfully");
  EXPECT_NE(screen.find("Program Two installed successfully !"), std::string::npos) << screen;
  EXPECT_EQ(read_file(work_ + "/KEL/TWO/TWO.EXE").size(), 14u);
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 0);
}

TEST_F(MenuTerminalTest, ADamagedArchiveBesideIsPassedOverAndADamagedInstallIsNoSuccess) {
  std::string trees = dirs_.make("trees");
  write_tree(trees + "/one", {{"ONE.EXE", "first program"}});
  ASSERT_EQ(pack_archive(dirs_.path("ONE.ARJ"), trees + "/one", "#TITLE Program One\n#DIR ONE\n#DESC First"), 0);
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {dirs_.path("ONE.ARJ")}), 0);
  write_file(dist_ + "/BROKEN.ARJ", std::string("\x60\xEA\x30\x00garbage-garbage!"));  // 20 bytes
  ArjMember damaged = stored_member("TWO.EXE", {'t', 'w', 'o'});
  damaged.crc ^= 1;
  write_file(dist_ + "/TWO.ARJ", build_arj({damaged}, "#TITLE Program Two\n#DIR TWO\n#DESC Second"));

  TmuxSession tmux(command());
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  std::string screen = tmux.wait_for("First");
  EXPECT_NE(screen.find("Program Two"), std::string::npos) << screen;
  tmux.send_keys("Down");
  tmux.wait_for("Second");
  tmux.send_keys("Enter");
  tmux.wait_for("Program-directory");
  tmux.send_keys("Enter");
  screen = tmux.wait_for("aborted");
  EXPECT_NE(screen.find("Installation of Program Two aborted !"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C:\\KEL\\TWO\\TWO.EXE CRC error!"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("installed successfully"), std::string::npos) << screen;
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 0);
}

// A script saved by a Windows editor (a UTF-8 byte-order mark, CR LF) or typed
// with COPY CON (an end-of-file mark behind it), stored by an archiver as it is:
// the archive beside the image is offered with the script's own values.
TEST_F(MenuTerminalTest, AnArchiveBesideWithAScriptAsEditorsLeaveItIsOffered) {
  std::string trees = dirs_.make("trees");
  write_tree(trees + "/one", {{"ONE.EXE", "first program"}});
  ASSERT_EQ(pack_archive(dirs_.path("ONE.ARJ"), trees + "/one", "#TITLE Program One\n#DIR ONE\n#DESC First"), 0);
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {dirs_.path("ONE.ARJ")}), 0);
  write_file(dist_ + "/TWO.ARJ", build_arj({stored_member("TWO.EXE", {'t', 'w', 'o'})},
                                           "\xEF\xBB\xBF#TITLE Program Two\r\n#DESC\r\nSecond\r\n#DIR TWO\r\n\x1A"));

  TmuxSession tmux(command());
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  std::string screen = tmux.wait_for("First");
  EXPECT_NE(screen.find("Program Two"), std::string::npos) << screen;
  tmux.send_keys("Down");
  tmux.wait_for("Second");
  tmux.send_keys("Enter");
  tmux.wait_for("Program-directory");
  tmux.send_keys("Enter");
  screen = tmux.wait_for("installed successfully");
  EXPECT_EQ(read_file(work_ + "/KEL/TWO/TWO.EXE").size(), 3u);
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 0);
}

TEST_F(MenuTerminalTest, AResizeRepaintsTheScreenAndLeavingKeepsItInPlace) {
  std::string trees = dirs_.make("trees");
  write_tree(trees + "/one", {{"ONE.EXE", "first program"}});
  ASSERT_EQ(pack_archive(dirs_.path("ONE.ARJ"), trees + "/one", "#TITLE Program One\n#DIR ONE\n#DESC First"), 0);
  std::vector<uint8_t> shipped = read_file(std::string(KEL_SOURCE_DIR) + "/src/resources/INST_ENG.RSC");
  std::string catalog(shipped.begin(), shipped.end());
  write_file(dirs_.path("CATALOG.RSC"), catalog + "30:\r\nGoodbye page\r\n");
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {dirs_.path("ONE.ARJ")}, "--catalog " + dirs_.path("CATALOG.RSC")), 0);

  TmuxSession tmux(command());
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  std::string screen = tmux.wait_for("First");
  // The picture wiped behind the installer's back: a resize paints all of it
  // again, without a key.
  tmux.scribble("\x1b[H\x1b[2J");
  ASSERT_EQ(tmux.capture().find("First"), std::string::npos);
  tmux.resize(90, 30);
  tmux.resize(80, 25);
  screen = tmux.wait_for("Welcome to KEL's installations", 5);
  EXPECT_NE(screen.find("First"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Welcome to KEL's installations"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╚════"), std::string::npos) << screen;

  tmux.send_keys("Escape");
  tmux.wait_for("Goodbye page");
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 0);
  // The closing page's top line was not scrolled away, and the cursor stands at
  // column 0 of row 23.
  screen = tmux.capture();
  EXPECT_EQ(screen.substr(0, screen.find('\n')).rfind("╔", 0), 0u) << screen;
  EXPECT_EQ(tmux.cursor(), "0,23");
}

TEST_F(MenuTerminalTest, EscDuringALargeExtractionLeavesNoPartialFile) {
  // A method-4 member of about 800 MB made of long matches: small to store,
  // long enough to decode that Esc arrives in the middle.
  BitWriter head;
  for (int i = 0; i < 8; ++i) {
    head.put(0, 1);
    head.put(static_cast<uint32_t>('a' + i), 8);
  }
  std::vector<uint8_t> packed = head.finish();  // 72 bits: whole bytes
  const size_t matches = 3200000;
  packed.reserve(packed.size() + 3 * matches);
  for (size_t i = 0; i < matches; ++i) packed.insert(packed.end(), {0xFF, 0xFC, 0x00});  // 256 bytes at distance 1
  ArjMember big;
  big.name = "BIG.DAT";
  big.method = 4;
  big.packed = std::move(packed);
  big.original_size = static_cast<uint32_t>(8 + 256 * matches);
  write_file(dist_ + "/BIG.ARJ", build_arj({stored_member("SMALL.TXT", {'s'}), big}, "#TITLE Big\n#DIR BIG"));
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});

  TmuxSession tmux(command());
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  tmux.wait_for("Installable programs");
  tmux.send_keys("Enter");
  tmux.wait_for("Program-directory");
  tmux.send_keys("Enter");
  tmux.wait_for("File C:\\KEL\\BIG\\BIG.DAT");
  tmux.send_keys("Escape");
  std::string screen = tmux.wait_for("aborted", 30);
  EXPECT_NE(screen.find("Installation of Big aborted !"), std::string::npos) << screen;
  EXPECT_TRUE(file_exists(work_ + "/KEL/BIG/SMALL.TXT"));
  EXPECT_FALSE(file_exists(work_ + "/KEL/BIG/BIG.DAT"));
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_exit());
  EXPECT_EQ(tmux.exit_status(), 0);
}

// Too small a terminal for the menu: the installer's own words, then kelinst's
// line naming the size found and the size needed, each on a line of its own, and
// the status of a start-up that failed.
TEST_F(MenuTerminalTest, ATerminalBelow80x25NamesItsSizeAndEndsWith255) {
  std::string trees = dirs_.make("trees");
  write_tree(trees + "/one", {{"ONE.EXE", "first"}});
  ASSERT_EQ(pack_archive(dirs_.path("ONE.ARJ"), trees + "/one", "#TITLE Program One\n#DIR ONE\n#DESC First"), 0);
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {dirs_.path("ONE.ARJ")}), 0);
  const struct {
    int columns, rows;
  } sizes[] = {{79, 25}, {80, 24}, {100, 20}, {40, 10}};
  for (const auto& size : sizes) {
    TmuxSession tmux(command(), "", size.columns, size.rows);
    if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
    std::string found = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    ASSERT_TRUE(tmux.wait_exit()) << found;
    EXPECT_EQ(tmux.exit_status(), 255) << found;
    std::string screen = "\n" + tmux.capture_joined();
    EXPECT_NE(screen.find("Illegal video mode"), std::string::npos) << found << screen;
    EXPECT_NE(screen.find("\nkelinst: the terminal is " + found + "; the menu needs 80x25 (or install with -F NAME)\n"),
              std::string::npos)
        << found << screen;
  }
}

// The installer's process, known by its program and working folder.
pid_t installer_pid(const std::string& cwd) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string exe = fs::canonical(kKelinst, ec).string(), dir = fs::canonical(cwd, ec).string();
  for (auto& p : fs::directory_iterator("/proc", ec)) {
    std::string name = p.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::read_symlink(p.path() / "exe", ec).string() == exe && fs::read_symlink(p.path() / "cwd", ec).string() == dir)
      return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

// The process's state letter (R, S, T, ...).
char process_state(pid_t pid) {
  std::string stat = run_output("cat /proc/" + std::to_string(pid) + "/stat 2>/dev/null");
  auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Whether stty's report shows a terminal that reads lines and echoes.
bool line_mode(std::string modes) {
  modes = " " + modes + " ";
  for (char& c : modes)
    if (c == '\n' || c == ';') c = ' ';
  return modes.find(" icanon ") != std::string::npos && modes.find(" echo ") != std::string::npos;
}

TEST_F(MenuTerminalTest, CtrlZHandsTheTerminalBackAndFgRepaintsTheMenu) {
  Watchdog watchdog("stop and continue in a terminal");
  std::string trees = dirs_.make("trees");
  write_tree(trees + "/one", {{"ONE.EXE", "first"}});
  write_tree(trees + "/two", {{"TWO.EXE", "second"}});
  ASSERT_EQ(pack_archive(dirs_.path("ONE.ARJ"), trees + "/one", "#TITLE Program One\n#DIR ONE\n#DESC First description"), 0);
  ASSERT_EQ(pack_archive(dirs_.path("TWO.ARJ"), trees + "/two", "#TITLE Program Two\n#DIR TWO\n#DESC Second one"), 0);
  ASSERT_EQ(pack_image(dist_ + "/SETUP.EXE", {dirs_.path("ONE.ARJ"), dirs_.path("TWO.ARJ")}), 0);

  // An interactive shell with job control runs it, as a user would.
  TmuxSession tmux("bash --norc --noprofile -i");
  if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
  tmux.send_keys("'" + command() + "' Enter");
  tmux.wait_for("First description");
  pid_t pid = installer_pid(work_);
  ASSERT_GT(pid, 0);
  std::string tty = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0").string();
  EXPECT_FALSE(line_mode(run_output("stty -a -F " + tty)));
  // The shell's own commands see the terminal as the installer handed it over.
  std::string modes_file = dirs_.path("modes.txt");
  auto shell_sees_line_mode = [&] {
    std::filesystem::remove(modes_file);
    tmux.send_keys("'stty -a > " + modes_file + "; echo typed at the shell' Enter");
    tmux.wait_for("typed at the shell");
    return line_mode(run_output("cat " + modes_file));
  };

  tmux.send_keys("C-z");
  while (process_state(pid) != 'T') std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(shell_sees_line_mode());  // handed back before stopping

  tmux.send_keys("'fg' Enter");
  std::string screen = tmux.wait_for("First description");
  EXPECT_NE(screen.find("Program Two"), std::string::npos) << screen;  // painted anew
  EXPECT_EQ(screen.find("typed at the shell"), std::string::npos) << screen;
  EXPECT_FALSE(line_mode(run_output("stty -a -F " + tty)));
  tmux.send_keys("Down");  // and the keys work again
  screen = tmux.wait_for("Second one");
  EXPECT_NE(screen.find("Second one"), std::string::npos) << screen;
  tmux.send_keys("Escape");
  while (process_state(pid) != '?') std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(shell_sees_line_mode());
  tmux.send_keys("'exit' Enter");
  ASSERT_TRUE(tmux.wait_exit());
}

// An ending signal in the middle of an install (kill, or Ctrl-\\ for SIGQUIT)
// removes the unfinished file and hands the terminal back as it was found: lines
// read and echoed, the cursor shown. A plain sh runs it, which puts nothing right
// of its own afterwards.
TEST_F(MenuTerminalTest, AnEndingSignalDuringAnInstallRestoresTheTerminal) {
  Watchdog watchdog("an ending signal in a terminal");
  write_file(dist_ + "/BIG.ARJ", build_arj({long_matches_member("BIG.DAT", 3200000)}, "#TITLE Big\n#DIR BIG"));
  write_raw_image(dist_ + "/SETUP.EXE", {{"RESOURCE.ARJ", catalog_archive()}});
  for (int signal_number : {SIGQUIT, SIGTERM}) {
    std::string what = strsignal(signal_number);
    std::string status_file = dirs_.path("status.txt"), modes_file = dirs_.path("modes.txt");
    std::filesystem::remove(modes_file);
    TmuxSession tmux("ulimit -c 0; " + command() + "; echo \\$? > " + status_file + "; stty -a > " + modes_file);
    if (!tmux.started()) GTEST_SKIP() << "tmux is not installed";
    tmux.wait_for("Installable programs");
    tmux.send_keys("Enter");
    tmux.wait_for("Program-directory");
    tmux.send_keys("Enter");
    tmux.wait_for("File C:\\KEL\\BIG\\BIG.DAT");
    pid_t pid = installer_pid(work_);
    ASSERT_GT(pid, 0) << what;
    while (!file_exists(work_ + "/KEL/BIG/BIG.DAT")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(tmux.cursor_visible()) << what;  // the menu hides it
    ::kill(pid, signal_number);
    ASSERT_TRUE(tmux.wait_exit(30)) << what;
    EXPECT_EQ(run_output("cat " + status_file), std::to_string(128 + signal_number) + "\n") << what;
    EXPECT_TRUE(line_mode(run_output("cat " + modes_file))) << what << "\n" << run_output("cat " + modes_file);
    EXPECT_TRUE(tmux.cursor_visible()) << what;
    EXPECT_FALSE(file_exists(work_ + "/KEL/BIG/BIG.DAT")) << what;
  }
}

}  // namespace
}  // namespace kel
