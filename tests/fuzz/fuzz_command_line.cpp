// Installer command lines of any bytes (arguments split at NUL bytes): the
// options land in their 80-byte buffers, and the program table never overflows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/recovery.h"
#include "fuzz_support.h"
#include "platform/drives.h"
#include "shell/command_line.h"
#include "shell/program_table.h"
#include "shell/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kel;
  // Runs once per process: drive C is mapped onto the drive A folder, so every input sees the same
  // drive table.
  static bool ready = [] {
    platform::drives_reset();
    platform::drives_map('C', kel::fuzzing::drive_a_folder());
    return true;
  }();
  (void)ready;
  // argv[0] is fixed, so the bytes only ever supply the later arguments.
  std::vector<std::string> args = {"A:\\SETUP.EXE"};
  std::string arg;
  // Scanning stops once 64 arguments exist; the final push after the loop makes at most 65, and it
  // adds an empty argument when the input ends in a NUL.
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(arg);
  // The pointers point into args, which outlives the call.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  // Clears the shell state so that options from the previous input cannot count toward this one's
  // table.
  shell_reset();
  g_shell.installer_path = argv[0];
  recover([&] { read_command_line(static_cast<int>(argv.size()), argv.data()); });
  // Traps unless the stored program table respects kMaxPrograms.
  if (g_shell.program_count + g_shell.named_count > kMaxPrograms) __builtin_trap();
  // Each directory option must end in a NUL within kPathSize bytes; a missing terminator means the
  // option overflowed its buffer.
  for (const char* text : {g_shell.program_directory, g_shell.batch_directory, g_shell.source_directory})
    if (strnlen(text, kPathSize) >= kPathSize) __builtin_trap();
  for (int i = 0; i < g_shell.named_count; ++i)
    if (strnlen(g_shell.programs[i].name, sizeof g_shell.programs[i].name) >= sizeof g_shell.programs[i].name)
      __builtin_trap();
  return 0;
}
