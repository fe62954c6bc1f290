// kelinst: runs an installer image in a terminal.
//   kelinst IMAGE [flags]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/drives.h"
#include "platform/linux/signals.h"
#include "platform/linux/terminal_console.h"
#include "platform/video.h"
#include "shell/program_table.h"
#include "shell/startup.h"

namespace {

constexpr const char* kVersion = "0.1.0";

void usage(FILE* out) {
  std::fputs("Usage: kelinst IMAGE [-F<name>] [-O<dir>] [-W<drive>]\n"
             "Runs a kel installer image (SETUP.EXE) in this terminal.\n"
             "\n"
             "  -F NAME   install NAME.ARJ at once, without menu (messages on standard output)\n"
             "  -O DIR    the program directory, a DOS path such as C:\\GAMES\n"
             "  -W DRIVE  take further archives from another drive's root, such as A:\n"
             "\n"
             "Drives: KEL_DRIVE_<L> maps drive L to a host folder; unset, A: is the image's\n"
             "folder and C: the working directory. The menu needs a terminal of 80x25.\n"
             "Exit status: 0 done, 1 usage or image error, 2 a named archive failed,\n"
             "255 the installer could not start.\n",
             out);
}

// A flag starts with '-' or '/' and has a character after it, so a lone "-" or "/" is a value;
// arg[1] is the flag letter.
bool is_flag(const char* arg) { return (arg[0] == '-' || arg[0] == '/') && arg[1] != '\0'; }

// A host path such as /opt/x where the installer wants a DOS path: the installer
// reads it as another flag, so the user gets told what to write instead.
void hint_host_paths(int argc, char** argv) {
  // argv[1] is the image, so flags start at index 2; only the first host-looking path is reported.
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (!is_flag(arg)) continue;
    // The value follows the flag letter directly (-OC:\GAMES) or, when the flag stands alone, is
    // the next argument.
    const char* value = arg + 2;
    if (*value == '\0' && i + 1 < argc) value = argv[i + 1];
    // A value starting with '/' and holding another '/' counts as a host path: "/opt/x" is
    // reported, "/X" is not.
    if (value[0] == '/' && std::strchr(value + 1, '/') != nullptr) {
      std::fprintf(stderr, "kelinst: %s: flags take DOS paths, e.g. -OC:\\GAMES; drives map with KEL_DRIVE_<L>\n",
                   value);
      return;
    }
  }
}

// Any F or f flag, with either flag character, makes the whole run a direct install.
bool direct_install(int argc, char** argv) {
  for (int i = 2; i < argc; ++i)
    if (is_flag(argv[i]) && (argv[i][1] == 'F' || argv[i][1] == 'f')) return true;
  return false;
}

// After a direct install: each named archive, where it went on the host, and
// which failed, so a script's log says it without reading the messages.
void summarise_named_archives() {
  const kel::ShellState& shell = kel::g_shell;
  int failed = 0;
  std::string not_tried;
  for (int i = 0; i < shell.named_count; ++i) {
    // The named archives follow the first program_count entries of programs, named_count of them.
    const kel::ProgramEntry& slot = shell.programs[shell.program_count + i];
    if (!slot.install_tried) {
      // The run ended before this one (a fatal message ends a direct install).
      not_tried += not_tried.empty() ? "" : ", ";
      not_tried += slot.name;
      ++failed;
      continue;
    }
    std::string where;
    // The host folder comes from joining the program directory and the slot's directory as DOS
    // text and resolving it through the drive mapping; without either, the line names no place.
    if (slot.dir != nullptr) {
      std::string dos = std::string(shell.program_directory) + slot.dir;
      if (auto resolved = kel::platform::resolve_dos_path(dos.c_str())) where = resolved->host;
    }
    // failed counts untried and failed slots alike.
    failed += slot.install_failed ? 1 : 0;
    std::fprintf(stderr, "kelinst: %s %s%s%s\n", slot.name, slot.install_failed ? "FAILED" : "installed",
                 where.empty() ? "" : slot.install_failed ? ", meant for " : " into ", where.c_str());
  }
  if (!not_tried.empty()) std::fprintf(stderr, "kelinst: not tried: %s\n", not_tried.c_str());
  if (shell.named_left_out > 0)
    std::fprintf(stderr, "kelinst: %d more named archive%s left out (at most %d)\n", shell.named_left_out,
                 shell.named_left_out == 1 ? "" : "s", kel::kMaxPrograms);
  // With 3 named archives kept, one failed and 2 left out, this prints "3 of 5 named archives not
  // installed completely".
  if (failed + shell.named_left_out > 0)
    std::fprintf(stderr, "kelinst: %d of %d named archives not installed completely\n", failed + shell.named_left_out,
                 shell.named_count + shell.named_left_out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: kelinst IMAGE [-F<file>] [-O<dir>] [-W<drv>]; see kelinst --help\n", stderr);
    return 1;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    usage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("kelinst (kel) %s\n", kVersion);
    return 0;
  }
  std::string image = argv[1];
  // The image must be a regular host file before any drive mapping is set up.
  if (!std::filesystem::is_regular_file(image)) {
    std::fprintf(stderr, "kelinst: %s: no such installer image\n", image.c_str());
    return 1;
  }
  hint_host_paths(argc, argv);
  kel::platform::install_signal_handlers();
  // Drives are mapped before the image is turned into a DOS path, since the image's folder can be
  // drive A:.
  kel::platform::drives_configure_from_environment(image);
  // The installer gets the image as a DOS path in place of its argv[0]; an image on no mapped
  // drive cannot be named to it.
  auto dos_path = kel::platform::dos_path_for_host_file(image);
  if (!dos_path) {
    std::fprintf(stderr, "kelinst: %s lies on no mapped drive (see KEL_DRIVE_<L>)\n", image.c_str());
    return 1;
  }
  bool direct = direct_install(argc, argv);
  // The console is installed before installer_main runs, and direct is passed to it.
  kel::platform::console_install(kel::platform::make_terminal_console(direct));
  std::vector<const char*> args = {dos_path->c_str()};
  // Every argument after the image goes to the installer unchanged.
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  int status = kel::installer_main(static_cast<int>(args.size()), args.data());
  // The terminal is restored before the summary, so the summary lines follow the last screen.
  kel::platform::console_shutdown();
  if (direct) summarise_named_archives();
  int columns = 0, rows = 0;
  // The size hint is given only for a failed menu run on a terminal known to be smaller than
  // 80x25; when terminal_size fails, nothing is printed.
  if (status != 0 && !direct && kel::platform::terminal_size(columns, rows) &&
      (columns < 80 || rows < 25)) {
    // The installer's last words end without a line end; this line starts its own.
    if (!kel::g_screen.teletype_at_line_start) std::fputc('\n', stdout);
    // Standard output is flushed first so its line end comes before the hint on standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "kelinst: the terminal is %dx%d; the menu needs 80x25 (or install with -F NAME)\n", columns,
                 rows);
  }
  return status;
}
