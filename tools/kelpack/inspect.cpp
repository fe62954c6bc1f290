#include "inspect.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/driver.h"
#include "archive/headers.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "format/dos_time.h"
#include "fs/member_name.h"
#include "checks/member_rules.h"
#include "resources/install_script.h"
#include "host/progress_bar.h"
#include "host/session.h"
#include "host/shown_text.h"
#include "checks/archive_test.h"

namespace kel::pack {
namespace {

struct ArchiveCloser {
  ~ArchiveCloser() { archive_close(); }
};

const char* method_name(int method) {
  static const char* const names[] = {"stored", "1", "2", "3", "4"};
  return method >= 0 && method <= 4 ? names[method] : "?";
}

// A member's DOS date and time as the user reads them: 2026-12-12 21:40:06.
std::string date_text(uint32_t stamp) {
  DosDateTime t = dos_stamp_unpack(stamp);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

// The comment of the archive at start (its install script), or empty.
std::string archive_comment(const std::string& dos_path, int32_t start) {
  static char comment[kCommentSize];
  comment[0] = '\0';
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos_path.c_str());
  if (archive_open(path) != 0) return "";
  VolumeWalk walk;
  walk.start = start;
  RecoveryKind kind = recover([&] {
    ArchiveEntry entry;
    if (find_main_header(walk) < 0 || read_header(entry, comment) != 0) comment[0] = '\0';
  });
  archive_close();
  return kind == kRecoveryFinished ? comment : "";
}

// One line per program of an image: its title, archive, size and directory.
void list_programs(const std::string& dos, const std::vector<Part>& parts) {
  std::printf("  %-30s %-12s %10s  %s\n", "program", "archive", "size", "directory");
  for (const Part& p : parts) {
    if (p.name == "RESOURCE.ARJ") continue;
    std::string comment = archive_comment(dos, static_cast<int32_t>(p.offset));
    ScriptValues values;
    bool script = parse_install_script(comment.c_str(), values);
    std::string title = script && values.title != nullptr ? values.title : p.name;
    std::string dir = script && values.dir != nullptr
                          ? default_target(values.program_directory != nullptr ? values.program_directory : "",
                                           values.dir)
                          : "(no DIR: the installer does not offer it)";
    std::printf("  %-30s %-12s %10u  %s\n", shown(title.c_str()).c_str(), p.name.c_str(), p.size,
                shown(dir.c_str()).c_str());
  }
}

// The archive's comment (its install script), a line each.
void list_comment(const char* comment) {
  std::printf("Comment (install script):\n");
  for (const char* line = comment; *line;) {
    const char* end = std::strchr(line, '\n');
    size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
    std::printf("  | %s\n", shown(line, n).c_str());
    line += n + (end ? 1 : 0);
  }
}

// One member's line, whose header has just been read, and what the installer
// makes of its name when that is not the name as it stands.
void list_member(const ArchiveEntry& entry) {
  std::printf("  %-6s %10u %10u %08x  %s  %-4s %s%s%s\n", method_name(g_member.method), g_member.original_size,
              g_member.compressed_size, g_member.file_crc, date_text(entry.time_stamp).c_str(),
              g_member.file_type == 1 ? "text" : "bin",
              shown(entry.path).c_str(),
              (g_member.flags & kFlagGarbled) ? " (garbled)" : "",
              g_member.extended_file_position ? " (continued)" : "");
  char relative[kPathSize];
  if (entry.name_too_long || !reduce_member_name(entry.path, relative))
    std::printf("         the installer skips this name: it leads outside the target, names a device or holds "
                "bytes no DOS name holds\n");
  else if (std::strcmp(relative, entry.path) != 0)
    std::printf("         the installer writes it below the target as %s\n", shown(relative).c_str());
}

// Lists one volume: the main header, its comment (on the first volume) and the
// members. False when it cannot be read.
bool list_volume(const char* path, const VolumeWalk& walk, uint16_t& continues, uint32_t& total_original,
                 uint32_t& total_packed, uint32_t& members) {
  ArchiveEntry entry;
  char comment[kCommentSize];
  if (find_main_header(walk) < 0 || read_header(entry, comment) != 0) {
    std::fprintf(stderr, "kelpack: %s holds no ARJ archive\n", path);
    return false;
  }
  continues = entry.continues;
  std::printf("Archive %s%s\n", path, entry.continues ? " (continues on the next volume)" : "");
  if (walk.number == 1 && comment[0] != '\0') list_comment(comment);
  std::printf("  %-6s %10s %10s %8s  %-19s  %-4s %s\n", "method", "original", "packed", "crc-32", "date", "type",
              "name");
  int r;
  while ((r = read_header(entry, nullptr)) == 0) {
    list_member(entry);
    total_original += g_member.original_size;
    total_packed += g_member.compressed_size;
    ++members;
    skip_member();
  }
  if (r < 0) {
    std::fprintf(stderr, "kelpack: %s: damaged header\n", path);
    return false;
  }
  return true;
}

// Lists one archive (all its volumes); returns false when it cannot be read.
bool list_archive(const std::string& dos_path, int32_t start) {
  char path[kPathSize];
  std::strcpy(path, dos_path.c_str());
  VolumeWalk walk;
  walk.start = start;
  uint32_t total_original = 0, total_packed = 0, members = 0;
  for (;;) {
    if (archive_open(path) != 0) {
      std::fprintf(stderr, "kelpack: cannot open %s\n", path);
      return false;
    }
    ArchiveCloser closer;
    uint16_t continues = 0;
    bool ok = false;
    // A read error or a size that leads out of the file ends the listing as damage
    // (the installer's message has been printed by the layer that found it).
    RecoveryKind kind =
        recover([&] { ok = list_volume(path, walk, continues, total_original, total_packed, members); });
    archive_close();
    if (kind != kRecoveryFinished) {
      std::fprintf(stderr, "kelpack: %s: damaged archive\n", path);
      return false;
    }
    if (!ok) return false;
    if (!next_volume(path, continues, walk)) break;
  }
  std::printf("  %u members, %u bytes, %u packed\n", members, total_original, total_packed);
  return true;
}

}  // namespace

int list_command(const std::string& file) {
  std::string dos = open_session(file);
  if (dos.empty()) return kExitDamage;
  std::vector<Part> parts;
  std::string code;
  if (!payload_of(dos, parts, code)) return list_archive(dos, 0) ? kExitOk : kExitDamage;
  std::printf("Installer image %s, distribution code \"%s\", %zu payload entries\n", file.c_str(), code.c_str(),
              parts.size());
  for (const Part& p : parts)
    std::printf("  %-12s offset %10u size %10u%s\n", p.name.c_str(), p.offset, p.size,
                p.name == "RESOURCE.ARJ" ? "  (message catalog)" : "");
  std::printf("\n");
  list_programs(dos, parts);
  bool ok = true;
  for (const Part& p : parts) {
    std::printf("\n%s:\n", p.name.c_str());
    ok = list_archive(dos, static_cast<int32_t>(p.offset)) && ok;
  }
  return ok ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
