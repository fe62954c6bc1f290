#include "shell/discovery.h"

#include <cstring>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "console/windows.h"
#include "fs/compose_path.h"
#include "platform/files.h"
#include "resources/install_script.h"
#include "shell/program_script.h"
#include "shell/program_table.h"

namespace kel {
namespace {

// The scripts are read and cleaned over the comment itself (the comment is not
// needed afterwards): on DOS a second buffer of the script's size would come out
// of the heap that holds every program's texts.
char g_comment[kCommentSize];

// Reads an archive's install script into g_comment; false when the archive gives
// none. A candidate too damaged to read (a fatal message from the input layer) is
// passed over like one without a script: one bad file beside the installer must
// not stop the start-up.
bool read_script(const char* path, int32_t start) {
  g_comment[0] = '\0';
  int result = -1;
  RecoveryKind kind = recover([&] { result = process_archive(path, start, g_shell.program_directory, g_comment); });
  if (kind != kRecoveryFinished) {
    if (kind != kRecoveryErrorPoint) pass_on(kind);
    archive_close();
    g_comment[0] = '\0';
    return false;
  }
  return result == 0;
}

}  // namespace

void discover_archives() {
  char pattern[kPathSize];
  format_message(pattern, sizeof pattern, "%s%s", {g_shell.source_directory, "*.ARJ"});
  show_message(16);
  for (int i = 0; i < g_shell.program_count; ++i) {
    ProgramEntry& entry = g_shell.programs[i];
    if (read_script(entry.archive_path, static_cast<int32_t>(entry.archive_offset)))
      apply_install_script(entry, g_comment, g_comment);
  }
  platform::FindRecord found;
  for (int ok = platform::dos_find_first(pattern, 0, found); ok == 0 && g_shell.program_count < kMaxPrograms;
       ok = platform::dos_find_next(found)) {
    char path[kPathSize];
    copy_cut(path, sizeof path, found.name);
    compose_path(g_shell.source_directory, path, ".ARJ", 0);
    if (!read_script(path, 0) || !holds_install_script(g_comment)) continue;
    ProgramEntry& entry = g_shell.programs[g_shell.program_count];
    copy_cut(entry.name, sizeof entry.name, found.name);
    auto* stored = static_cast<char*>(checked_alloc(static_cast<uint16_t>(std::strlen(path) + 1)));
    std::strcpy(stored, path);
    entry.archive_path = stored;
    apply_install_script(entry, g_comment, g_comment);
    ++g_shell.program_count;
  }
  if (g_shell.program_count == 0) fatal_message(15, {pattern});
}

bool install_named_archives() {
  // Names the program table had no room for were reported when they were read.
  bool complete = g_shell.named_left_out == 0;
  for (int i = 0; i < g_shell.named_count; ++i) {
    ProgramEntry& slot = g_shell.programs[g_shell.program_count + i];
    // Failed until it is installed: a fatal message on the way (a damaged header
    // read under the start-up's error point) ends the program with it unfinished.
    slot.install_tried = true;
    slot.install_failed = true;
    char path[kPathSize];
    copy_cut(path, sizeof path, slot.name);
    compose_path(g_shell.source_directory, path, ".ARJ", 0);
    const char* archive = path;
    int32_t start = 0;
    for (int p = 0; p < g_shell.program_count; ++p) {
      if (std::strcmp(g_shell.programs[p].name, slot.name) == 0) {
        archive = g_shell.installer_path;
        start = static_cast<int32_t>(g_shell.programs[p].archive_offset);
        break;
      }
    }
    if (process_archive(archive, start, g_shell.program_directory, g_comment) != 0 ||
        apply_install_script(slot, g_comment, g_comment) != 0) {
      show_message(14, {archive});
      complete = false;
      continue;
    }
    char target[kPathSize];
    format_message(target, sizeof target, "%s%s\\", {g_shell.program_directory, slot.dir});
    clear_kept_messages();
    if (process_archive(archive, start, target, nullptr) != 0 || kept_message_count() != 0) complete = false;
    else slot.install_failed = false;
  }
  return complete;
}

}  // namespace kel
