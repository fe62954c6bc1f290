/*
 * Does the work after an archive's members are extracted. It stamps the distribution code into the
 * CONFECT file and writes the BATCH start file. It checks and runs the EXEC command through
 * COMSPEC and then returns to the restart point. The batch and command texts are expanded by
 * write_command_text into g_command_buffer. The check and the run each expand the text again.
 */
#include "shell/post_install.h"

#include <cstring>

#include "archive/extract.h"
#include "archive/input.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "format/dos_name.h"
#include "fs/compose_path.h"
#include "fs/member_name.h"
#include "platform/drives.h"
#include "platform/exec.h"
#include "platform/files.h"

namespace kel {

// The file must open and the code must be exactly two characters. Each character is XORed with
// kDistributionCodeMask and written at kStampOffset. Once the file is open the result is 0,
// whatever the write does.
int stamp_distribution_code(const char* path, const char* code) {
  if (std::strlen(code) != 2) return 1;
  int handle = platform::dos_open(path, platform::OpenAccess::read_write);
  if (handle < 0) return 1;
  uint8_t stamp[2] = {static_cast<uint8_t>(code[0] ^ kDistributionCodeMask),
                      static_cast<uint8_t>(code[1] ^ kDistributionCodeMask)};
  platform::dos_seek(handle, kStampOffset, platform::SeekOrigin::start);
  platform::dos_write(handle, stamp, sizeof stamp);
  platform::dos_close(handle);
  return 0;
}

int write_command_text(const char* path, const char* text_template, const char* target) {
  // The buffer is filled only while no archive handle is open.
  if (g_input.archive_handle >= 0) return -1;
  char* out = reinterpret_cast<char*>(g_command_buffer);
  size_t n = 0;
  bool overflow = false;
  // One byte is kept for the NUL; a character that does not fit sets overflow instead of cutting
  // the text.
  auto put = [&](char c) {
    if (n + 1 < static_cast<size_t>(kInputBufferSize)) out[n++] = c;
    else overflow = true;
  };
  size_t target_length = std::strlen(target);
  for (const char* t = text_template; *t; ++t) {
    if (*t == ';') {
      put('\n');
    } else if (*t == '$' && (t[1] == 'p' || t[1] == 'P')) {
      for (size_t i = 2; i + 1 < target_length; ++i) put(target[i]);
      ++t;
    } else if (*t == '$' && (t[1] == 'v' || t[1] == 'V')) {
      char drive = target[0];
      put(drive >= 'a' && drive <= 'z' ? static_cast<char>(drive - 32) : drive);
      put(':');
      ++t;
    } else {
      put(*t);
    }
  }
  // An expansion that does not fit the buffer is refused whole.
  if (overflow) return -1;
  out[n] = '\0';
  // A null path only expands the text, as exec_command_fits needs.
  if (path == nullptr) return 0;
  int handle = platform::dos_create(path);
  if (handle < 0) return -1;
  // Text mode: each line feed goes out as carriage return and line feed, a
  // piece of the text at a time.
  char piece[256];
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    // Room is kept for a carriage return and line feed pair before each character is added.
    if (used + 2 > sizeof piece) {
      platform::dos_write(handle, piece, used);
      used = 0;
    }
    if (out[i] == '\n') piece[used++] = '\r';
    piece[used++] = out[i];
  }
  platform::dos_write(handle, piece, used);
  platform::dos_close(handle);
  return 0;
}

int change_to_directory(char* path) {
  char drive = path[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
  platform::dos_select_drive(drive - 'A');
  // The drive counts only if DOS then reports it as current, so a drive that does not exist gives
  // -1.
  if (platform::dos_get_current_drive() != drive - 'A') return -1;
  if (std::strchr(path, '\\') == nullptr) return -2;
  size_t length = std::strlen(path);
  // The trailing backslash goes, except on a root such as C:\, which has length 3. The caller's
  // path is changed in place.
  if (length > 3 && path[length - 1] == '\\') path[length - 1] = '\0';
  char dos[kPathSize + 2];
  dos[0] = drive;
  dos[1] = ':';
  copy_cut(dos + 2, kPathSize, path + 2);
  return platform::dos_change_directory(dos) ? 0 : -1;
}

void stamp_confect_file(const ProgramEntry& entry, const char* target) {
  if (entry.confect == nullptr) return;
  const char* value = entry.confect;
  while (*value == ' ') ++value;
  // The stamped file lies below the target, by the rule for member names; a name
  // that leads elsewhere stamps nothing.
  char path[kPathSize];
  // False when the name leads out of the target.
  bool placed = reduce_member_name(value, path);
  if (placed) {
    const char* last = std::strrchr(path, '\\');
    // Only the last component is checked for a dot, so GAME becomes GAME.CRN while DATA.D\CFG also
    // gets .CRN. The +4 keeps room for ".CRN" and the NUL.
    if (std::strchr(last != nullptr ? last : path, '.') == nullptr) {
      placed = std::strlen(path) + 4 < sizeof path;
      if (placed) std::strcat(path, ".CRN");
    }
  }
  // Message 108 names the file skipped.
  if (!placed || !place_member_name(target, path)) {
    show_message(108, {value});
    return;
  }
  stamp_distribution_code(path, g_distribution_code);
}

bool is_plain_batch_name(const char* name, size_t length) {
  // A name that is 1 to 8 characters long, is not a DOS device name, and has only DOS name
  // characters.
  if (length == 0 || length > 8 || is_dos_device_name(name, length)) return false;
  for (size_t i = 0; i < length; ++i)
    if (!is_dos_name_char(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool write_start_batch(const ProgramEntry& entry, const char* target, char* batch_path) {
  const char* value = entry.batch;
  // The BATCH value is a name, then ':' or a line feed, then the template: "RUN: cd $P;GAME"
  // writes RUN.BAT in the batch directory. A value with neither separator is all name and gets an
  // empty template.
  size_t name_length = std::strcspn(value, ":\n");
  const char* text_template = value + name_length;
  if (*text_template != '\0') ++text_template;
  while (*text_template == ' ' || *text_template == '\n') ++text_template;
  char name[kPathSize];
  if (name_length == 0) {
    copy_cut(name, sizeof name, "START");
  } else {
    size_t kept = name_length < sizeof name ? name_length : sizeof name - 1;
    std::memcpy(name, value, kept);
    name[kept] = '\0';
  }
  copy_cut(batch_path, kPathSize, name);
  // batch_path is composed before the name is checked, so the caller can name a refused file as
  // skipped.
  compose_path(g_shell.batch_directory, batch_path, ".BAT", 0);
  // Only a plain name goes into the batch directory; another is not written, and
  // the result names it skipped, as a batch file that could not be written.
  if (!is_plain_batch_name(name, std::strlen(name))) return false;
  return write_command_text(batch_path, text_template, target) == 0;
}

bool exec_command_fits(const ProgramEntry& entry, const char* target) {
  // The command must expand into the buffer and fit kLongestCommandTail.
  return write_command_text(nullptr, entry.exec, target) == 0 &&
         std::strlen(reinterpret_cast<const char*>(g_command_buffer)) <= kLongestCommandTail;
}

void run_exec_command(const ProgramEntry& entry, char* target) {
  write_command_text(nullptr, entry.exec, target);
  change_to_directory(target);
  {
    char comspec[128];  // a full DOS path with room to spare
    const char* command = reinterpret_cast<const char*>(g_command_buffer);
    if (platform::dos_getenv("COMSPEC", comspec, sizeof comspec) && std::strlen(command) <= kLongestCommandTail) {
      // The switch character is followed by 'c', as in "/c". Without COMSPEC, or when the command
      // is too long, nothing runs.
      const char switch_arg[] = {platform::dos_switch_char(), 'c', '\0'};
      platform::dos_exec(comspec, switch_arg, command);
    }
  }
  // Reached whether or not the command ran; the menu sets the screen up anew from there.
  return_to_restart_point();
}

}  // namespace kel
