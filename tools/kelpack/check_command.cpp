/*
 * Implements kelpack's check and test subcommands. The given file is opened as a session, then
 * checked either as an installer image with a payload of parts or, when payload_of finds none, as
 * a single archive. Problems and warnings are gathered into lists and faults are counted; report
 * then prints them all and turns the total into the exit status. A progress bar, sized by the
 * file's length, runs from the open until just before the report.
 */
#include "check_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "checks/archive_test.h"
#include "checks/install_checks.h"
#include "checks/script_display_checks.h"
#include "checks/ship_checks.h"
#include "host/host_paths.h"
#include "host/progress_bar.h"
#include "host/session.h"

namespace kel::pack {
namespace {

// The parts of an image and the archives beside it, which the menu offers too.
int check_image(const std::string& dos, const std::vector<Part>& parts, Problems& problems, Problems& warnings) {
  // One MenuCheck is shared by both passes, so its faults and heap use cover the image's parts and
  // the archives beside it. The heap is checked only after both passes.
  MenuCheck menu;
  check_image_parts(dos, parts, menu, problems, warnings);
  // The folder is everything up to and including the last backslash: A:\SETUP\KEL.EXE gives
  // A:\SETUP\, and a path with none gives an empty string.
  check_beside_image(archives_in_folder(dos.substr(0, dos.rfind('\\') + 1)), menu, problems, warnings);
  check_dos_heap(menu.heap, problems);
  return menu.faults;
}

// Prints the problems and warnings, then the verdict; the exit status.
int report(const std::string& file, const Problems& problems, const Problems& warnings, int faults) {
  for (const std::string& text : problems)
    std::printf("%s: %s\n", file.c_str(), shown_problem(host_paths_in(text)).c_str());
  for (const std::string& text : warnings)
    std::printf("%s: warning: %s\n", file.c_str(), shown_problem(host_paths_in(text)).c_str());
  // Warnings never count toward the verdict: 2 faults, 1 problem and 3 warnings print 3 problems
  // (3 warnings) and return kExitDamage.
  int total = faults + static_cast<int>(problems.size());
  std::string warned = warnings.empty() ? std::string()
                                        : " (" + std::to_string(warnings.size()) + " warning" +
                                              (warnings.size() == 1 ? "" : "s") + ")";
  if (total == 0)
    std::printf("%s: everything is sound%s\n", file.c_str(), warned.c_str());
  else
    std::printf("%s: %d problem%s%s\n", file.c_str(), total, total == 1 ? "" : "s", warned.c_str());
  std::fflush(stdout);
  return total == 0 ? kExitOk : kExitDamage;
}

}  // namespace

int check_command(const std::string& given) {
  std::string file = given;
  std::string dos = open_session(file);
  if (dos.empty()) return kExitDamage;
  std::error_code size_error;
  // The error_code overload keeps a failure to read the size from throwing.
  progress().start(std::filesystem::file_size(file, size_error));
  std::vector<Part> parts;
  std::string code;
  Problems problems, warnings;
  int faults = 0;
  // Without a payload, the file is treated as one archive at offset 0. Its layout is checked
  // first, then the script display from the comment that check hands back, then a full test whose
  // faults are counted.
  if (!payload_of(dos, parts, code)) {
    std::string comment;
    check_archive_layout(dos, 0, false, problems, &comment);
    check_script_display(comment, problems, warnings);
    faults = test_archive(dos, 0);
  } else {
    faults = check_image(dos, parts, problems, warnings);
  }
  progress().finish();
  return report(file, problems, warnings, faults);
}

// The test subcommand runs the same check.
int test_command(const std::string& file) { return check_command(file); }

}  // namespace kel::pack
