/*
 * Checks a floppy set or a folder laid out for shipping, as the installer would meet it.
 * check_shipping_set gathers the set, turns away a plain folder, and finds the installer image on
 * disk 1. It then checks the image's parts and the archives beside it, checking volume placement
 * for disk sets, and last the menu count and DOS heap. One MenuCheck collects across the image and
 * the beside archives, and its faults add to the printed problems in the final count.
 */
#include "set_checks.h"

#include <cstdio>
#include <filesystem>

#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "check_command.h"
#include "checks/ship_checks.h"
#include "console/recovery.h"
#include "disk_layout.h"
#include "host/host_read.h"
#include "host/progress_bar.h"
#include "host/session.h"
#include "host/shipping_set.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

// The comparison is case-sensitive, so ".exe" in lower case does not match ".EXE".
bool ends_with(const std::string& s, const char* tail) {
  std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The volume flag of the archive in the file at dos (its main header).
bool continues(const std::string& dos) {
  // The DOS path is copied into a fixed kPathSize buffer for archive_open; snprintf bounds the
  // copy.
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos.c_str());
  // A volume that cannot be opened counts as not continuing, which ends the walk in
  // check_volume_places.
  if (archive_open(path) != 0) return false;
  uint16_t flag = 0;
  // flag stays 0 unless both the main header is found and read_header returns 0. archive_close
  // follows in every case.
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
  // The walk stops at the first missing volume, or at the first volume whose header does not say a
  // next one follows.
  for (int v = 1; v <= kLastDisk; ++v) {
    std::string volume = volume_name_on_disk(name, v);
    int disk = set.disk_of(volume);
    // disk_of returns 0 for a volume not in the set. The "there is no" note appears only for a
    // disk set asked for a disk past its last one.
    if (disk == 0) {
      std::string where = set.disks() && v > set.disk_count() ? " (there is no " + set.disk_path(v) + ")" : "";
      // Disk numbers below 10 get a leading zero to match the prompt: v=2 gives "Insert Disk 02",
      // v=12 gives "Insert Disk 12".
      problems.push_back(volume + ": missing; the installer asks for it with \"Insert Disk " + (v < 10 ? "0" : "") +
                         std::to_string(v) + "\"" + where);
      return;
    }
    // Only a disk set can put a volume on the wrong disk. The walk still goes on, so later volumes
    // are checked too.
    if (set.disks() && disk != v)
      problems.push_back(volume + ": lies on disk " + std::to_string(disk) + ", but the installer asks for it with " +
                         "\"Insert Disk " + (v < 10 ? "0" : "") + std::to_string(v) + "\"");
    // The archive reader takes DOS paths on drive A; map_host_file gives the host file one.
    std::string dos = map_host_file('A', (fs::path(set.folder()) / volume).string());
    if (!continues(dos)) return;
  }
}

// The installer image on disk 1: SETUP.EXE, or another .EXE that is one.
std::string find_installer(const ShippingSet& set) {
  // SETUP.EXE wins at once. Otherwise the first other .EXE on disk 1 that is_installer_image
  // accepts, in set.files() order, is used. Unreadable files are skipped.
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

// The archives the installer's search finds beside it, in the order it finds
// them: those on disk 1 (an offered one on a later disk is a problem), each
// volume on the disk its prompt asks for.
void check_beside(const ShippingSet& set, MenuCheck& menu, Problems& problems, Problems& warnings) {
  std::vector<BesideArchive> beside;
  for (const ShippedFile& f : set.files()) {
    if (!ends_with(f.name, ".ARJ")) continue;
    std::string dos = map_host_file('A', (fs::path(set.folder()) / f.name).string());
    // An archive on disk 1 joins the beside list, under its name and its DOS path.
    if (f.disk == 1) beside.push_back({f.name, dos, f.name});
    else if (offered_beside(dos))
      problems.push_back(f.name + ": lies on disk " + std::to_string(f.disk) +
                         "; the installer looks for programs beside itself, on disk 1");
  }
  // places stays empty for a folder, so check_beside_image checks no volume placement there.
  VolumePlaces places;
  if (set.disks())
    places = [&set](const BesideArchive& a, Problems& found) { check_volume_places(set, a.name, found); };
  check_beside_image(beside, menu, problems, warnings, places);
}

}  // namespace

int check_shipping_set(const std::string& path) {
  // The session is started before any archive is opened.
  start_session();
  ShippingSet set;
  std::string error;
  if (!set.gather(path, error)) {
    std::fprintf(stderr, "kelpack check: %s\n", error.c_str());
    return kExitDamage;
  }
  bool archives = false;
  for (const ShippedFile& f : set.files()) archives = archives || ends_with(f.name, ".ARJ");
  // The check gives up early only when nothing looks like a shipping layout: no disks, no .ARJ
  // file and no installer image.
  if (!set.disks() && !archives && find_installer(set).empty()) {
    // A folder of a program's files, given by mistake.
    std::fprintf(stderr, "kelpack: %s: a folder, not a file, nor one laid out for shipping (no installer image, "
                 "no *.ARJ)\n", path.c_str());
    return kExitDamage;
  }
  // The list starts from the problems that gathering the set already found.
  Problems problems = set.problems();
  Problems warnings;
  MenuCheck menu;
  std::string installer = find_installer(set);
  if (installer.empty()) {
    problems.push_back(std::string("no installer image (SETUP.EXE) ") + (set.disks() ? "on disk 1" : "in the folder"));
  } else {
    std::string dos = map_host_file('A', (fs::path(set.folder()) / installer).string());
    std::vector<Part> parts;
    std::string code;
    payload_of(dos, parts, code);
    check_image_parts(dos, parts, menu, problems, warnings);
  }
  check_beside(set, menu, problems, warnings);
  // menu.shown() counts the programs offered by the image and by the beside archives together.
  if (menu.shown() == 0) problems.push_back("the menu would offer no program (the installer stops with message 15)");
  check_dos_heap(menu.heap, problems);
  for (const std::string& text : problems) std::printf("%s: %s\n", path.c_str(), shown_problem(text).c_str());
  for (const std::string& text : warnings)
    std::printf("%s: warning: %s\n", path.c_str(), shown_problem(text).c_str());
  // Warnings are printed but do not count toward the total or the exit status.
  int total = menu.faults + static_cast<int>(problems.size());
  if (total == 0)
    std::printf("%s: everything is sound (%zu program%s offered)\n", path.c_str(), menu.shown(),
                menu.shown() == 1 ? "" : "s");
  else
    std::printf("%s: %d problem%s\n", path.c_str(), total, total == 1 ? "" : "s");
  std::fflush(stdout);
  return total == 0 ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
