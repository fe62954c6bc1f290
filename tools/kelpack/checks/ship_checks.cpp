#include "checks/ship_checks.h"

#include <cstdio>
#include <cstdlib>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "checks/script_display_checks.h"
#include "console/recovery.h"
#include "host/host_paths.h"
#include "platform/files.h"
#include "resources/install_script.h"

namespace kel::pack {
namespace {

constexpr size_t kMenuPrograms = 10;

// The comment of the archive at dos, read as the installer's start-up reads
// it; false when it gives none.
bool read_comment(const std::string& dos, std::string& comment) {
  static char text[kCommentSize];
  text[0] = '\0';
  int result = -1;
  if (recover([&] { result = process_archive(dos.c_str(), 0, "C:\\KEL\\", text); }) != kRecoveryFinished) {
    archive_close();
    return false;
  }
  comment = text;
  return result == 0;
}

// The first volume of the set at dos that a continuing one leads to and that
// cannot be opened; empty when they all lie there.
std::string missing_volume(const std::string& dos) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos.c_str());
  VolumeWalk walk;
  for (bool first = true;; first = false) {
    if (archive_open(path) != 0) return first ? std::string() : std::string(path);
    uint16_t continues = 0;
    bool ok = false;
    RecoveryKind kind = recover([&] {
      ArchiveEntry entry;
      ok = find_main_header(walk) >= 0 && read_header(entry, nullptr) == 0;
      continues = entry.continues;
    });
    archive_close();
    if (kind != kRecoveryFinished || !ok || !next_volume(path, continues, walk)) return std::string();
  }
}

std::string title_of(const std::string& comment, const std::string& name) {
  ScriptValues v;
  return parse_install_script(comment.c_str(), v) && v.title != nullptr ? v.title : name;
}

// One program archive at start in the file at dos: its members and its
// script, each problem named by shown.
void check_program(const std::string& dos, int32_t start, const std::string& shown, MenuCheck& menu,
                   Problems& problems, Problems& warnings) {
  Problems own, own_warnings;
  std::string comment;
  check_archive_layout(dos, start, true, own, &comment);
  check_script_display(comment, own, own_warnings);
  menu.heap += dos_heap_of_script(comment);
  for (const std::string& text : own) problems.push_back(shown + ": " + text);
  for (const std::string& text : own_warnings) warnings.push_back(shown + ": " + text);
}

// A problem naming the archives beside the image the menu has no room for.
void check_menu_room(const MenuCheck& menu, Problems& problems) {
  size_t total = menu.programs.size() + menu.offered.size();
  if (menu.offered.empty() || total <= kMenuPrograms) return;
  std::string left_out;
  for (size_t i = menu.programs.size() < kMenuPrograms ? kMenuPrograms - menu.programs.size() : 0;
       i < menu.offered.size(); ++i)
    left_out += " " + menu.offered[i];
  problems.push_back("the menu shows " + std::to_string(kMenuPrograms) + " programs; the image's " +
                     std::to_string(menu.programs.size()) + " and " + std::to_string(menu.offered.size()) +
                     " beside it are " + std::to_string(total) + ", so these are left out (in the order the folder "
                     "lists them):" + left_out);
}

}  // namespace

size_t MenuCheck::shown() const {
  size_t total = programs.size() + offered.size();
  return total < kMenuPrograms ? total : kMenuPrograms;
}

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

void check_image_parts(const std::string& dos, const std::vector<Part>& parts, MenuCheck& menu, Problems& problems,
                       Problems& warnings) {
  bool catalog = false;
  for (const Part& p : parts) {
    if (p.name == "RESOURCE.ARJ") {
      catalog = true;
      check_image_catalog(dos, p, problems, menu.heap);
    } else {
      check_program(dos, static_cast<int32_t>(p.offset), p.name, menu, problems, warnings);
      menu.programs.push_back(p.name);
    }
    menu.faults += test_archive(dos, static_cast<int32_t>(p.offset), p.name);
  }
  if (!catalog) problems.push_back("the installer image carries no RESOURCE.ARJ (the message catalog)");
  if (menu.programs.size() > kMenuPrograms)
    problems.push_back("the image carries " + std::to_string(menu.programs.size()) +
                       " programs; the installer shows 10");
}

std::vector<BesideArchive> archives_in_folder(const std::string& folder_dos) {
  std::vector<BesideArchive> archives;
  std::string pattern = folder_dos + "*.ARJ";
  platform::FindRecord found;
  for (int ok = platform::dos_find_first(pattern.c_str(), 0, found); ok == 0; ok = platform::dos_find_next(found)) {
    std::string dos = folder_dos + found.name;
    archives.push_back({found.name, dos, host_path(dos)});
  }
  return archives;
}

bool offered_beside(const std::string& dos) {
  std::string comment;
  return read_comment(dos, comment) && holds_install_script(comment.c_str());
}

void check_beside_image(const std::vector<BesideArchive>& archives, MenuCheck& menu, Problems& problems,
                        Problems& warnings, const VolumePlaces& places) {
  for (const BesideArchive& a : archives) {
    std::string comment;
    if (!read_comment(a.dos, comment) || !holds_install_script(comment.c_str())) continue;  // passed over, as the installer does
    menu.offered.push_back(a.name);
    for (const std::string& program : menu.programs)
      if (program == a.name)
        problems.push_back(a.shown + ": the image carries " + a.name + " too, so the menu offers \"" +
                           title_of(comment, a.name) +
                           "\" twice (keep the archives you put in the image out of its folder)");
    std::string missing = missing_volume(a.dos);
    if (places) places(a, problems);
    if (!missing.empty()) {
      if (!places)
        problems.push_back(a.shown + ": its volume " + host_path(missing) +
                           " is missing; the installer asks for a disk with it and cannot finish the install");
      continue;
    }
    check_program(a.dos, 0, a.shown, menu, problems, warnings);
    menu.faults += test_archive(a.dos, 0);
  }
  check_menu_room(menu, problems);
}

}  // namespace kel::pack
