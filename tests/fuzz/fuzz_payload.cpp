// Installer images and executables of any bytes: the locator behind the MZ
// relocation table and the payload directory, read as the installer reads its own
// file, parsed from memory as the format module sees them, and the distribution
// code stamped into an extracted executable. Never a read or write outside an
// array, never a hang, never a program table past its ten slots.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/extract.h"
#include "format/payload.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "shell/payload.h"
#include "shell/program_table.h"

namespace {

// The directory walked in memory: each record's file bytes are stepped over.
void walk_in_memory(const uint8_t* data, size_t size) {
  using namespace kel;
  if (size < static_cast<size_t>(kMzHeaderRead)) return;
  uint32_t at = payload_locator_offset(data);
  if (at == 0 || at > size || size - at < static_cast<size_t>(kLocatorSize)) return;
  PayloadLocator locator;
  if (!parse_payload_locator(data + at, locator)) return;
  uint64_t next = locator.directory_offset;
  for (uint16_t i = 0; i < locator.entry_count && next + kPayloadEntrySize <= size; ++i) {
    PayloadRecord record;
    parse_payload_record(data + next, record);
    if (std::strlen(record.name) > 12) __builtin_trap();
    next += kPayloadEntrySize + static_cast<uint64_t>(record.size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kel;
  walk_in_memory(data, size);
  if (!fuzzing::write_on_drive_a("SETUP.EXE", data, size)) return 0;

  g_shell = ShellState{};
  g_shell.installer_path = "A:\\SETUP.EXE";
  read_payload_directory();
  if (g_shell.program_count < 0 || g_shell.program_count > kMaxPrograms) __builtin_trap();

  std::strcpy(g_distribution_code, "ZQ");
  int handle = platform::dos_open("A:\\SETUP.EXE", platform::OpenAccess::read_write);
  if (handle >= 0) {
    stamp_exe_locator(handle, "A:\\SETUP.EXE");
    platform::dos_close(handle);
  }
  return 0;
}
