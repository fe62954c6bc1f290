// Install scripts of any bytes: the parser stays inside its buffers and the
// globals stay terminated within their 80 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/drives.h"
#include "shell/program_script.h"
#include "shell/program_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    kel::platform::drives_reset();
    kel::platform::drives_map('C', "/tmp");
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  kel::ProgramEntry entry;
  std::strcpy(entry.name, "FUZZ.ARJ");
  kel::apply_install_script(entry, text.c_str());
  if (strnlen(kel::g_shell.origin_line, kel::kPathSize) >= kel::kPathSize) __builtin_trap();
  if (strnlen(kel::g_shell.program_directory, kel::kPathSize) >= kel::kPathSize) __builtin_trap();
  if (strnlen(kel::g_shell.batch_directory, kel::kPathSize) >= kel::kPathSize) __builtin_trap();
  return 0;
}
