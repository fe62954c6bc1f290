#include "check_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "console/recovery.h"
#include "format/payload.h"
#include "checks/archive_test.h"
#include "checks/install_checks.h"
#include "checks/script_display_checks.h"
#include "checks/ship_checks.h"
#include "host/host_paths.h"
#include "host/progress_bar.h"
#include "host/session.h"

namespace kel::pack {
namespace {

constexpr size_t kMaxPrograms = 10;

}  // namespace

// The catalog of an image: the first member of RESOURCE.ARJ, decoded as the
// installer loads it.
void check_image_catalog(const std::string& dos, const Part& part, Problems& problems, size_t& heap) {
  // A member the extraction refuses leaves the block as it was: an earlier
  // catalog's (of another image in this process) must not be taken for this one.
  std::free(g_memory_block);
  g_memory_block = nullptr;
  int result = -1;
  if (recover([&] { result = process_archive(dos.c_str(), static_cast<int32_t>(part.offset), nullptr, nullptr); }) !=
      kRecoveryFinished)
    archive_close();
  if (result != 0 || g_memory_block == nullptr) {
    problems.push_back("RESOURCE.ARJ: the message catalog cannot be read");
    return;
  }
  size_t size = g_member.original_size;
  check_catalog(std::vector<uint8_t>(g_memory_block, g_memory_block + size), problems);
  heap += dos_heap_of_catalog(size);
}

namespace {

// The parts of an image and the archives beside it, which the menu offers too.
int check_image(const std::string& dos, const std::vector<Part>& parts, Problems& problems, Problems& warnings) {
  std::vector<std::string> programs;
  bool catalog = false;
  size_t heap = 0;
  int faults = 0;
  for (const Part& p : parts) {
    if (p.name == "RESOURCE.ARJ") {
      catalog = true;
      check_image_catalog(dos, p, problems, heap);
    } else {
      Problems own, own_warnings;
      std::string comment;
      check_archive_layout(dos, static_cast<int32_t>(p.offset), true, own, &comment);
      check_script_display(comment, own, own_warnings);
      heap += dos_heap_of_script(comment);
      for (const std::string& text : own) problems.push_back(p.name + ": " + text);
      for (const std::string& text : own_warnings) warnings.push_back(p.name + ": " + text);
      programs.push_back(p.name);
    }
    faults += test_archive(dos, static_cast<int32_t>(p.offset), p.name);
  }
  BesideImage beside = check_beside_image(dos.substr(0, dos.rfind('\\') + 1), programs, problems, warnings);
  for (const std::string& archive : beside.to_test) faults += test_archive(archive, 0);
  heap += beside.heap;
  if (!catalog) problems.push_back("the image carries no RESOURCE.ARJ (the message catalog)");
  check_dos_heap(heap, problems);
  if (programs.size() > kMaxPrograms)
    problems.push_back("the image carries " + std::to_string(programs.size()) + " programs; the installer shows 10");
  return faults;
}

// Prints the problems and warnings, then the verdict; the exit status.
int report(const std::string& file, const Problems& problems, const Problems& warnings, int faults) {
  for (const std::string& text : problems)
    std::printf("%s: %s\n", file.c_str(), shown_problem(host_paths_in(text)).c_str());
  for (const std::string& text : warnings)
    std::printf("%s: warning: %s\n", file.c_str(), shown_problem(host_paths_in(text)).c_str());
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
  progress().start(std::filesystem::file_size(file, size_error));
  std::vector<Part> parts;
  std::string code;
  Problems problems, warnings;
  int faults = 0;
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

int test_command(const std::string& file) { return check_command(file); }

}  // namespace kel::pack
