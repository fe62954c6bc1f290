/*
 * Reads the message catalog out of the payload and the installer's switches, and prints the usage
 * text. load_catalog extracts the catalog at g_shell.catalog_offset and parses it from
 * g_memory_block. read_command_line hands -F, -O and -W (or /F, /O, /W) to helpers that write
 * g_shell. Names given with -F are stored in the program table behind its program_count entries
 * and counted in named_count.
 */
#include "shell/command_line.h"

#include <cstring>

#include "archive/driver.h"
#include "archive/extract.h"
#include "console/messages.h"
#include "console/screen.h"
#include "console/windows.h"
#include "fs/compose_path.h"
#include "platform/drives.h"
#include "resources/catalog.h"
#include "shell/program_table.h"

namespace kel {
namespace {

bool is_switch(const char* arg) { return arg[0] == '-' || arg[0] == '/'; }

void option_f(const char* value) {
  // Program entries and named entries share kMaxPrograms slots; a name that finds none is counted
  // in named_left_out.
  if (g_shell.named_count + g_shell.program_count >= kMaxPrograms) {
    // Not installed: said, and the direct install ends as incomplete.
    show_message(14, {value});
    ++g_shell.named_left_out;
    return;
  }
  char path[kPathSize];
  copy_cut(path, sizeof path, value);
  compose_path(nullptr, path, ".ARJ", 0);
  const char* last = std::strrchr(path, '\\');
  // A composed path with no backslash is dropped with no message, and it is not counted as left
  // out.
  if (last == nullptr) return;
  ProgramEntry& slot = g_shell.programs[g_shell.program_count + g_shell.named_count];
  copy_cut(slot.name, sizeof slot.name, last + 1);
  ++g_shell.named_count;
}

void option_o(const char* value) {
  copy_cut(g_shell.program_directory, kPathSize, value);
  compose_path(nullptr, g_shell.program_directory, nullptr, 0);
  copy_cut(g_shell.batch_directory, 4, g_shell.program_directory);
}

// Returns true on a usage error.
bool option_w(const char* value) {
  if (value[0] == '\0') {
    show_message(10);
    return true;
  }
  bool letter = (value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z');
  // Only a drive letter and a colon are taken: "a:" passes, while "A:\" or "AB" gives message 11
  // and a usage error.
  if (std::strlen(value) == 2 && letter && value[1] == ':') {
    g_shell.source_directory[0] = value[0];
    g_shell.source_directory[1] = ':';
    g_shell.source_directory[2] = '\\';
    g_shell.source_directory[3] = '\0';
    show_message(12, {g_shell.source_directory});
    // The user inserts the disk before the key, and the reset follows the key.
    wait_key();
    platform::dos_disk_reset();  // the disk just inserted is read anew
    return false;
  }
  show_message(11, {value});
  return true;
}

}  // namespace

bool load_catalog() {
  if (g_shell.catalog_offset == 0) return false;
  // Only CRC errors counted during this extraction reject the catalog.
  int crc_errors = g_crc_errors;
  if (process_archive(g_shell.installer_path, static_cast<int32_t>(g_shell.catalog_offset), nullptr, nullptr) != 0)
    return false;
  // A catalog that fails its CRC is damaged text: running with a part of the
  // messages, or wrong ones, is worse than saying it cannot be read. An empty
  // catalog has nothing to say either.
  if (g_memory_block == nullptr || g_crc_errors != crc_errors) return false;
  parse_message_catalog(reinterpret_cast<char*>(g_memory_block));
  return g_catalog.count > 0;
}

bool read_command_line(int argc, const char* const* argv) {
  bool usage_error = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!is_switch(arg) || arg[1] == '\0') continue;
    char letter = arg[1];
    const char* value = arg + 2;
    // The value may be the next argument, so "-O C:\GAMES" reads as "-OC:\GAMES". An argument
    // starting with - or / is never taken, so "-W -F X" leaves -W with an empty value, which gives
    // message 10.
    if (*value == '\0' && i + 1 < argc && !is_switch(argv[i + 1])) value = argv[++i];
    switch (letter) {
      case 'F': case 'f': option_f(value); break;
      case 'O': case 'o': option_o(value); break;
      // option_w runs first, so every -W is handled even after an earlier error.
      case 'W': case 'w': usage_error = option_w(value) || usage_error; break;
      default: {
        char text[kMessageBoxBufferSize];
        const char* format = message_text(13);
        char flag[2] = {letter, '\0'};
        // With no message 13 in the catalog the format is empty.
        format_message(text, sizeof text, format != nullptr ? format : "", {flag});
        write_teletype(text);
        usage_error = true;
      }
    }
  }
  // An error does not stop the loop, so every later switch is still read.
  return usage_error;
}

void show_usage() {
  const char* path = g_shell.installer_path;
  const char* slash = std::strrchr(path, '\\');
  char base[kPathSize];
  copy_cut(base, sizeof base, slash != nullptr ? slash + 1 : path);
  // Cut at the first dot: C:\INST\SETUP.EXE gives SETUP.
  if (char* dot = std::strchr(base, '.')) *dot = '\0';
  char text[kMessageBoxBufferSize];
  const char* format = message_text(100);
  format_message(text, sizeof text, format != nullptr ? format : "", {base});
  write_teletype(text);
}

}  // namespace kel
