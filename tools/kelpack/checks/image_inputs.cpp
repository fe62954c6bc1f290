#include "checks/image_inputs.h"

#include <cstdio>
#include <filesystem>

#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "host/host_read.h"
#include "checks/install_checks.h"
#include "resources/shipped_catalog.h"
#include "host/session.h"
#include "host/staged_output.h"

namespace kel::pack {
namespace {

std::string upper_file_name(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

// Whether the archive at dos_path goes on in a next volume (its main header's
// volume flag).
bool continues_in_volumes(const std::string& dos_path) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos_path.c_str());
  if (archive_open(path) != 0) return false;
  uint16_t continues = 0;
  recover([&] {
    VolumeWalk walk;
    ArchiveEntry entry;
    static char comment[kCommentSize];
    if (find_main_header(walk) >= 0 && read_header(entry, comment) == 0) continues = entry.continues;
  });
  archive_close();
  return continues != 0;
}

}  // namespace

bool image_inputs_sound(const ImageOptions& o) {
  start_session();
  // Files that cannot be read, and an output that is an input, stop every run;
  // what breaks the installer's rules stops it unless forced.
  Problems problems, rules;
  auto refuse = [&](const std::string& file, const std::string& why) { problems.push_back(file + ": " + why); };
  auto breaks = [&](const std::string& file, const std::string& why) { rules.push_back(file + ": " + why); };
  size_t heap = 0;  // the DOS installer's heap that the catalog and the scripts take
  // The payload's archives, then those beside the image: the menu offers them
  // in this order, each once.
  std::vector<std::string> programs = o.archives;
  programs.insert(programs.end(), o.beside.begin(), o.beside.end());
  std::vector<std::string> inputs = programs;
  if (!o.catalog.empty()) inputs.push_back(o.catalog);
  for (const std::string& input : inputs)
    if (same_host_file(input, o.output)) refuse(o.output, "the output would overwrite its own input " + input);
  if (programs.size() > 10)
    breaks(o.output, std::to_string(programs.size()) + " programs; the installer offers 10");

  for (size_t i = 0; i < programs.size(); ++i) {
    const std::string& archive = programs[i];
    const bool in_payload = i < o.archives.size();
    bool twice = false;
    for (size_t j = 0; j < i; ++j)
      twice = twice || same_host_file(archive, programs[j]) || upper_file_name(archive) == upper_file_name(programs[j]);
    if (twice) {
      breaks(archive, "given twice (the menu would offer it twice; an image holds each archive once, by its DOS name)");
      continue;
    }
    std::string name = upper_file_name(archive);
    if (!in_payload && (name.size() < 5 || name.compare(name.size() - 4, 4, ".ARJ") != 0)) {
      // The installer looks for *.ARJ beside itself.
      refuse(archive, "an archive beside the image must be named *.ARJ, or the installer does not find it");
      continue;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_host_file(archive, bytes, error)) {
      problems.push_back(error);
      continue;
    }
    if (is_installer_image(bytes)) {
      refuse(archive, "an installer image, not an ARJ archive");
      continue;
    }
    std::string dos = map_host_file('A', archive);
    if (dos.empty()) {
      refuse(archive, "the path is too long for the installer's 79 characters");
      continue;
    }
    // The installer looks for the next volume under the name of the file that
    // holds the archive: inside an image, the image's own name.
    if (in_payload && continues_in_volumes(dos))
      breaks(archive, "the first of a set of volumes; an image carries one file per program (ship the set beside it: --beside)");
    Problems own;
    std::string comment;
    check_archive_layout(dos, 0, true, own, &comment);
    heap += dos_heap_of_script(comment);
    for (const std::string& text : own) breaks(archive, text);
  }
  if (o.catalog.empty()) heap += dos_heap_of_catalog(kShippedCatalogSize);
  if (!o.catalog.empty()) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_host_file(o.catalog, bytes, error)) {
      problems.push_back(error);
    } else {
      Problems own;
      check_catalog(bytes, own);
      for (const std::string& text : own) breaks(o.catalog, text);
      heap += dos_heap_of_catalog(bytes.size());
    }
  }
  Problems heap_problems;
  check_dos_heap(heap, heap_problems);
  for (const std::string& text : heap_problems) rules.push_back(text);
  const char* command = o.command.c_str();
  for (const std::string& text : problems) std::fprintf(stderr, "kelpack %s: %s\n", command, shown_problem(text).c_str());
  for (const std::string& text : rules)
    std::fprintf(stderr, "kelpack %s: %s%s\n", command, o.force ? "warning: " : "", shown_problem(text).c_str());
  bool sound = problems.empty() && (rules.empty() || o.force);
  if (!sound)
    std::fprintf(stderr, "kelpack %s: nothing written%s\n", command, problems.empty() ? " (--force writes it)" : "");
  return sound;
}

}  // namespace kel::pack
