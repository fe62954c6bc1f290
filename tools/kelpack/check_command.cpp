#include "check_command.h"

#include <cstdio>
#include <filesystem>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "console/recovery.h"
#include "format/payload.h"
#include "checks/archive_test.h"
#include "checks/install_checks.h"
#include "host/progress_bar.h"
#include "host/session.h"

namespace kel::pack {
namespace {

constexpr size_t kMaxPrograms = 10;

}  // namespace

// The catalog of an image: the first member of RESOURCE.ARJ, decoded as the
// installer loads it.
void check_image_catalog(const std::string& dos, const Part& part, Problems& problems, size_t& heap) {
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

// Every part of an image: the catalog, each program's archive and script, the
// heap they take together, and every member decoded; returns the decoding faults.
int check_image(const std::string& dos, const std::vector<Part>& parts, Problems& problems) {
  int faults = 0;
  size_t programs = 0;
  bool catalog = false;
  size_t heap = 0;
  for (const Part& p : parts) {
    if (p.name == "RESOURCE.ARJ") {
      catalog = true;
      check_image_catalog(dos, p, problems, heap);
    } else {
      ++programs;
      Problems own;
      std::string comment;
      check_archive_layout(dos, static_cast<int32_t>(p.offset), true, own, &comment);
      heap += dos_heap_of_script(comment);
      for (const std::string& text : own) problems.push_back(p.name + ": " + text);
    }
    faults += test_archive(dos, static_cast<int32_t>(p.offset));
  }
  if (!catalog) problems.push_back("the image carries no RESOURCE.ARJ (the message catalog)");
  check_dos_heap(heap, problems);
  if (programs > kMaxPrograms)
    problems.push_back("the image carries " + std::to_string(programs) + " programs; the installer shows 10");
  return faults;
}

// Prints each problem and the verdict; the command's exit status.
int report(const std::string& file, int faults, const Problems& problems) {
  for (const std::string& text : problems) std::printf("%s: %s\n", file.c_str(), shown_problem(text).c_str());
  int total = faults + static_cast<int>(problems.size());
  if (total == 0)
    std::printf("%s: everything is sound\n", file.c_str());
  else
    std::printf("%s: %d problem%s\n", file.c_str(), total, total == 1 ? "" : "s");
  std::fflush(stdout);
  return total == 0 ? kExitOk : kExitDamage;
}

}  // namespace

int check_command(const std::string& file) {
  std::string dos = open_session(file);
  if (dos.empty()) return kExitDamage;
  std::error_code size_error;
  progress().start(std::filesystem::file_size(file, size_error));
  std::vector<Part> parts;
  std::string code;
  Problems problems;
  int faults = 0;
  if (!payload_of(dos, parts, code)) {
    check_archive_layout(dos, 0, false, problems);
    faults = test_archive(dos, 0);
  } else {
    faults = check_image(dos, parts, problems);
  }
  progress().finish();
  return report(file, faults, problems);
}

int test_command(const std::string& file) { return check_command(file); }

}  // namespace kel::pack
