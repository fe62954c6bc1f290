#include "archive/driver.h"

#include <cstring>

#include "archive/decode_ahead.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "console/windows.h"
#include "fs/compose_path.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace kel {
namespace {

void volume_digits(int volume, char out[3]) {
  out[0] = static_cast<char>('0' + volume / 10 % 10);
  out[1] = static_cast<char>('0' + volume % 10);
  out[2] = '\0';
}

// Removes the output file of the member that was in work when the loop ended badly.
void delete_unfinished(const ArchiveEntry& entry, bool opened) {
  close_output();
  if (opened) platform::dos_delete(entry.path);
}

}  // namespace

bool next_volume_path(char* archive_path, int finished_volume) {
  char* dot = std::strrchr(archive_path, '.');
  if (dot == nullptr) return false;
  if (static_cast<size_t>(dot - archive_path) + 4 >= kPathSize) return false;
  char digits[3];
  volume_digits(finished_volume, digits);
  dot[1] = 'A';
  dot[2] = digits[0];
  dot[3] = digits[1];
  dot[4] = '\0';
  return true;
}

bool make_member_name_safe(char* name) {
  char* p = name;
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
  while (*p == '\\' || *p == '/') ++p;
  std::memmove(name, p, std::strlen(p) + 1);
  if (*name == '\0') return false;
  // No component may climb: "..", with or without separators around it.
  for (const char* c = name; *c;) {
    const char* end = c;
    while (*end && *end != '\\' && *end != '/') ++end;
    if (end - c == 2 && c[0] == '.' && c[1] == '.') return false;
    c = *end ? end + 1 : end;
  }
  return true;
}

int process_archive(const char* archive_path, int32_t start, const char* target, char* comment) {
  ArchiveEntry entry;
  int volume = 1;
  if (comment != nullptr) comment[0] = '\0';
  if (std::strlen(archive_path) >= sizeof entry.archive_path) return -1;
  std::strcpy(entry.archive_path, archive_path);

  for (;;) {
    while (archive_open(entry.archive_path) != 0) {
      char digits[3];
      volume_digits(volume, digits);
      show_message(8, {digits});
      uint16_t key = wait_key();
      message_box(0, 0);
      if (key == platform::kKeyEscape) return -1;
    }
    // Comment and memory mode run under the caller's error point, which closes
    // the archive when it is returned to.
    int32_t pos = find_header(start);
    if (pos < 0 || archive_seek(pos, Origin::start) != 0) {
      archive_close();
      return -1;
    }
    int r = read_header(entry, comment);
    if (target == nullptr) {
      int result = -1;
      if (read_header(entry, nullptr) == 0) {
        extract_file(nullptr);
        result = 0;
      }
      archive_close();
      return result;
    }
    if (r != 0 || comment != nullptr) {
      archive_close();
      return r != 0 ? -1 : 0;
    }
    uint16_t continues = entry.continues;
    DecodeAheadScope ahead(entry.archive_path, decode_ahead_threads(false));

    // Directory mode: each member under an error point of its own.
    bool opened = false;      // an output file was opened for entry.path in this call
    bool point_set = false;
    r = read_header(entry, nullptr);
    RecoveryKind kind = recover([&] {
      while (r == 0) {
        opened = false;
        bool safe = !entry.name_too_long && make_member_name_safe(entry.path);
        char stored[kPathSize];
        std::strcpy(stored, entry.path);
        if (!safe || compose_path(target, entry.path, nullptr, 0) == nullptr) {
          // A name that cannot be placed below the target is skipped.
          show_message(108, {stored});
          skip_member();
        } else {
          show_message(9, {entry.archive_path, entry.path});
          point_set = true;
          extract_file(&entry);
          opened = g_output_opened;
          if (read_key() == platform::kKeyEscape) {
            r = -1;
            return;
          }
        }
        r = read_header(entry, nullptr);
      }
    });
    if (kind != kRecoveryFinished) {
      if (kind != kRecoveryErrorPoint || !point_set) {
        // Not this point's return: the caller's point is still in force.
        archive_close();
        pass_on(kind);
      }
      opened = opened || g_output_opened;
      r = -2;
    }
    archive_close();
    if (r < 0) {
      delete_unfinished(entry, opened);
      return r;
    }
    if (!continues || !next_volume_path(entry.archive_path, volume)) return 0;
    ++volume;
    start = 0;
  }
}

}  // namespace kel
