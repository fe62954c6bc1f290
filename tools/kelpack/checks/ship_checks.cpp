#include "checks/ship_checks.h"

#include <cstdio>
#include <cstring>

#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "host/host_paths.h"
#include "platform/files.h"
#include "resources/install_script.h"
#include "checks/script_display_checks.h"

namespace kel::pack {
namespace {

constexpr size_t kMenuPrograms = 10;

// The comment of the archive at path and whether its volumes all lie there; false
// when its first volume is no archive. missing receives the first volume that
// a continuing one leads to and that cannot be opened.
bool read_set(const std::string& dos_path, std::string& comment, std::string& missing) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos_path.c_str());
  VolumeWalk walk;
  for (bool first = true;; first = false) {
    if (archive_open(path) != 0) {
      if (first) return false;
      missing = path;
      return true;
    }
    static char text[kCommentSize];
    uint16_t continues = 0;
    bool ok = false;
    RecoveryKind kind = recover([&] {
      ArchiveEntry entry;
      ok = find_main_header(walk) >= 0 && read_header(entry, text) == 0;
      continues = entry.continues;
    });
    archive_close();
    if (kind != kRecoveryFinished || !ok) return !first;
    if (first) comment = text;
    if (!next_volume(path, continues, walk)) return true;
  }
}

std::string title_of(const std::string& comment, const std::string& name) {
  ScriptValues v;
  return parse_install_script(comment.c_str(), v) && v.title != nullptr ? v.title : name;
}

}  // namespace

BesideImage check_beside_image(const std::string& folder_dos, const std::vector<std::string>& programs,
                               Problems& problems, Problems& warnings) {
  BesideImage beside;
  std::string pattern = folder_dos + "*.ARJ";
  platform::FindRecord found;
  std::vector<std::string> names;
  for (int ok = platform::dos_find_first(pattern.c_str(), 0, found); ok == 0; ok = platform::dos_find_next(found))
    names.push_back(found.name);
  for (const std::string& name : names) {
    std::string dos = folder_dos + name, comment, missing;
    if (!read_set(dos, comment, missing) || !holds_install_script(comment.c_str())) continue;
    std::string shown = host_path(dos);
    beside.offered.push_back(name);
    for (const std::string& program : programs)
      if (program == name)
        problems.push_back(shown + ": the image carries " + name + " too, so the menu offers \"" +
                           title_of(comment, name) +
                           "\" twice (keep the archives you put in the image out of its folder)");
    if (!missing.empty()) {
      problems.push_back(shown + ": its volume " + host_path(missing) +
                         " is missing; the installer asks for a disk with it and cannot finish the install");
      continue;
    }
    Problems own, own_warnings;
    check_archive_layout(dos, 0, false, own);
    check_script_display(comment, own, own_warnings);
    for (const std::string& text : own) problems.push_back(shown + ": " + text);
    for (const std::string& text : own_warnings) warnings.push_back(shown + ": " + text);
    beside.heap += dos_heap_of_script(comment);
    beside.to_test.push_back(dos);
  }
  size_t total = programs.size() + beside.offered.size();
  if (!beside.offered.empty() && total > kMenuPrograms) {
    std::string left_out;
    for (size_t i = programs.size() < kMenuPrograms ? kMenuPrograms - programs.size() : 0; i < beside.offered.size();
         ++i)
      left_out += " " + beside.offered[i];
    problems.push_back("the menu shows " + std::to_string(kMenuPrograms) + " programs; the image's " +
                       std::to_string(programs.size()) + " and " + std::to_string(beside.offered.size()) +
                       " beside it are " + std::to_string(total) + ", so these are left out (in the order the folder "
                       "lists them):" + left_out);
  }
  return beside;
}

}  // namespace kel::pack
