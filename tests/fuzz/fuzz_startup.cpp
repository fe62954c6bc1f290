// Installer images of any bytes through the start-up: the MZ locator, the payload
// directory, the catalog loaded from the payload and the install scripts of the
// payload archives. Never a read or write outside an array, never a hang.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/recovery.h"
#include "fuzz_support.h"
#include "resources/catalog.h"
#include "shell/command_line.h"
#include "shell/discovery.h"
#include "shell/payload.h"
#include "shell/program_table.h"
#include "shell/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kel::fuzzing::write_on_drive_a("SETUP.EXE", data, size)) return 0;
  using namespace kel;
  shell_reset();
  g_shell.installer_path = "A:\\SETUP.EXE";
  std::strcpy(g_shell.source_directory, "A:\\");
  recover([] {
    read_payload_directory();
    if (g_shell.program_count > kMaxPrograms) __builtin_trap();
    if (load_catalog()) discover_archives();
  });
  return 0;
}
