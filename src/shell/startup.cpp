/*
 * Runs the installer from its entry to an exit status. It resets the directories and program
 * table, records the installer path and its directory, builds the CRC table and the payload
 * directory, loads the message catalog, and then reads the command line. Archives named on the
 * command line are installed directly and decide the status between normal and incomplete;
 * otherwise archives are discovered and the menu runs. installer_main sets the start-up error
 * point around all of this, so any return to that point closes the archive and output and gives
 * 255.
 */
#include "shell/startup.h"

#include <cstring>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "console/windows.h"
#include "resources/catalog.h"
#include "shell/command_line.h"
#include "shell/discovery.h"
#include "shell/menu.h"
#include "shell/payload.h"
#include "shell/program_table.h"

namespace kel {

void shell_reset() {
  g_shell = ShellState{};
  std::strcpy(g_distribution_code, "ZQ");
  catalog_reset();
  g_screen_ready = 0;
}

namespace {

int start_installer(int argc, const char* const* argv) {
  g_shell.origin_line[0] = '\0';
  std::strcpy(g_shell.batch_directory, "C:\\");
  std::strcpy(g_shell.program_directory, kDefaultProgramDirectory);
  // An empty argv leaves no installer path to work from, so start-up stops here before anything is
  // read.
  if (argc == 0) {
    write_teletype("Bad DOS Version (no args)");
    return kExitStartupFailed;
  }
  for (ProgramEntry& p : g_shell.programs) p = ProgramEntry{};
  g_shell.installer_path = argv[0];
  copy_cut(g_shell.source_directory, kPathSize, argv[0]);
  // Cutting after the last backslash keeps only the directory: A:\SETUP.EXE becomes A:\. A path
  // without a backslash is kept whole.
  if (char* last = std::strrchr(g_shell.source_directory, '\\')) last[1] = '\0';
  g_shell.program_count = 0;
  g_shell.catalog_offset = 0;
  make_crc_table();
  read_payload_directory();

  // The catalog is needed before the command line is read, because usage and later errors are
  // shown as catalog messages.
  if (!load_catalog()) {
    write_teletype("Cannot read Messages !\n");
    return kExitStartupFailed;
  }
  if (read_command_line(argc, argv)) {
    show_usage();
    return kExitUsage;
  }
  // Both directories are composed only after the command line, which may have changed them.
  compose_path(nullptr, g_shell.program_directory, nullptr, 1);
  compose_path(nullptr, g_shell.source_directory, nullptr, 1);
  // Left-out archives count as well, so a direct install still decides the status when the table
  // was full.
  if (g_shell.named_count > 0 || g_shell.named_left_out > 0)
    return install_named_archives() ? kExitNormal : kExitIncomplete;
  discover_archives();
  return run_menu();
}

}  // namespace

int installer_main(int argc, const char* const* argv) {
  int status = kExitStartupFailed;
  // The start-up error point: a return to it ends the program with status 255.
  if (recover([&] { status = start_installer(argc, argv); }) != kRecoveryFinished) {
    archive_close();
    close_output();
    return kExitStartupFailed;
  }
  return status;
}

}  // namespace kel
