#include "set_checks.h"

#include <cstdio>
#include <filesystem>

#include "archive/driver.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "check_command.h"
#include "checks/script_display_checks.h"
#include "console/recovery.h"
#include "disk_layout.h"
#include "host/host_read.h"
#include "host/progress_bar.h"
#include "host/session.h"
#include "host/shipping_set.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMenuPrograms = 10;

bool ends_with(const std::string& s, const char* tail) {
  std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// What the installer's search does with an archive beside it: offers it when
// its comment is an install script (begins with '#').
bool offered_by_search(const std::string& dos) {
  static char comment[kCommentSize];
  comment[0] = '\0';
  int result = -1;
  if (recover([&] { result = process_archive(dos.c_str(), 0, "C:\\KEL\\", comment); }) != kRecoveryFinished)
    archive_close();
  return result == 0 && comment[0] == '#';
}

// The volume flag of the archive in the file at dos (its main header).
bool continues(const std::string& dos) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos.c_str());
  if (archive_open(path) != 0) return false;
  uint16_t flag = 0;
  recover([&] {
    VolumeWalk walk;
    ArchiveEntry entry;
    if (find_main_header(walk) >= 0 && read_header(entry, nullptr) == 0) flag = entry.continues;
  });
  archive_close();
  return flag != 0;
}

// Each volume of a program beside the installer where the prompts look for it:
// volume N (.A0N-1) on disk N, for "Please insert Disk 0N".
void check_volume_places(const ShippingSet& set, const std::string& name, Problems& problems) {
  for (int v = 1; v <= kLastDisk; ++v) {
    std::string volume = volume_name_on_disk(name, v);
    int disk = set.disk_of(volume);
    if (disk == 0) {
      std::string where = set.disks() && v > set.disk_count() ? " (there is no " + set.disk_path(v) + ")" : "";
      problems.push_back(volume + ": missing; the installer asks for it with \"Insert Disk " + (v < 10 ? "0" : "") +
                         std::to_string(v) + "\"" + where);
      return;
    }
    if (set.disks() && disk != v)
      problems.push_back(volume + ": lies on disk " + std::to_string(disk) + ", but the installer asks for it with " +
                         "\"Insert Disk " + (v < 10 ? "0" : "") + std::to_string(v) + "\"");
    std::string dos = map_host_file('A', (fs::path(set.folder()) / volume).string());
    if (!continues(dos)) return;
  }
}

// The installer image on disk 1: SETUP.EXE, or another .EXE that is one.
std::string find_installer(const ShippingSet& set) {
  std::string found;
  for (const ShippedFile& f : set.files()) {
    if (f.disk != 1 || !ends_with(f.name, ".EXE")) continue;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_host_file((fs::path(set.folder()) / f.name).string(), bytes, error) || !is_installer_image(bytes))
      continue;
    if (f.name == "SETUP.EXE") return f.name;
    if (found.empty()) found = f.name;
  }
  return found;
}

// The image's own parts: its catalog and the programs it carries.
void check_payload(const std::string& dos, std::vector<std::string>& menu, Problems& problems, Problems& warnings,
                   size_t& heap, int& faults) {
  std::vector<Part> parts;
  std::string code;
  payload_of(dos, parts, code);
  bool catalog = false;
  for (const Part& p : parts) {
    if (p.name == "RESOURCE.ARJ") {
      catalog = true;
      check_image_catalog(dos, p, problems, heap);
    } else {
      menu.push_back(p.name);
      Problems own, own_warnings;
      std::string comment;
      check_archive_layout(dos, static_cast<int32_t>(p.offset), true, own, &comment);
      check_script_display(comment, own, own_warnings);
      heap += dos_heap_of_script(comment);
      for (const std::string& text : own) problems.push_back(p.name + ": " + text);
      for (const std::string& text : own_warnings) warnings.push_back(p.name + ": " + text);
    }
    faults += test_archive(dos, static_cast<int32_t>(p.offset), p.name);
  }
  if (!catalog) problems.push_back("the installer image carries no RESOURCE.ARJ (the message catalog)");
}

// The archives the installer's search finds beside it, in the order it finds them.
void check_beside(const ShippingSet& set, std::vector<std::string>& menu, Problems& problems, Problems& warnings,
                  size_t& heap, int& faults) {
  const size_t in_payload = menu.size();
  for (const ShippedFile& f : set.files()) {
    if (!ends_with(f.name, ".ARJ")) continue;
    std::string dos = map_host_file('A', (fs::path(set.folder()) / f.name).string());
    if (!offered_by_search(dos)) continue;  // passed over without a word, as the installer does
    if (f.disk != 1) {
      problems.push_back(f.name + ": lies on disk " + std::to_string(f.disk) +
                         "; the installer looks for programs beside itself, on disk 1");
      continue;
    }
    for (size_t i = 0; i < in_payload; ++i)
      if (menu[i] == f.name) problems.push_back(f.name + ": offered twice: in the installer image and beside it");
    if (menu.size() >= kMenuPrograms) {
      problems.push_back(f.name + ": not offered; the menu holds 10 programs");
      continue;
    }
    menu.push_back(f.name);
    Problems own, own_warnings;
    std::string comment;
    check_archive_layout(dos, 0, true, own, &comment);
    check_script_display(comment, own, own_warnings);
    heap += dos_heap_of_script(comment);
    for (const std::string& text : own) problems.push_back(f.name + ": " + text);
    for (const std::string& text : own_warnings) warnings.push_back(f.name + ": " + text);
    check_volume_places(set, f.name, problems);
    faults += test_archive(dos, 0);
  }
}

}  // namespace

int check_shipping_set(const std::string& path) {
  start_session();
  ShippingSet set;
  std::string error;
  if (!set.gather(path, error)) {
    std::fprintf(stderr, "kelpack check: %s\n", error.c_str());
    return kExitDamage;
  }
  bool archives = false;
  for (const ShippedFile& f : set.files()) archives = archives || ends_with(f.name, ".ARJ");
  if (!set.disks() && !archives && find_installer(set).empty()) {
    // A folder of a program's files, given by mistake.
    std::fprintf(stderr, "kelpack: %s: a folder, not a file, nor one laid out for shipping (no installer image, "
                 "no *.ARJ)\n", path.c_str());
    return kExitDamage;
  }
  Problems problems = set.problems();
  Problems warnings;
  int faults = 0;
  size_t heap = 0;
  std::vector<std::string> menu;
  std::string installer = find_installer(set);
  if (installer.empty()) {
    problems.push_back(std::string("no installer image (SETUP.EXE) ") + (set.disks() ? "on disk 1" : "in the folder"));
  } else {
    std::string dos = map_host_file('A', (fs::path(set.folder()) / installer).string());
    check_payload(dos, menu, problems, warnings, heap, faults);
  }
  check_beside(set, menu, problems, warnings, heap, faults);
  if (menu.empty()) problems.push_back("the menu would offer no program (the installer stops with message 15)");
  check_dos_heap(heap, problems);
  for (const std::string& text : problems) std::printf("%s: %s\n", path.c_str(), shown_problem(text).c_str());
  for (const std::string& text : warnings)
    std::printf("%s: warning: %s\n", path.c_str(), shown_problem(text).c_str());
  int total = faults + static_cast<int>(problems.size());
  if (total == 0)
    std::printf("%s: everything is sound (%zu program%s offered)\n", path.c_str(), menu.size(),
                menu.size() == 1 ? "" : "s");
  else
    std::printf("%s: %d problem%s\n", path.c_str(), total, total == 1 ? "" : "s");
  std::fflush(stdout);
  return total == 0 ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
