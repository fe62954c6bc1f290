#include "shell/payload.h"

#include <cstring>

#include "archive/extract.h"
#include "console/windows.h"
#include "platform/files.h"
#include "shell/program_table.h"

namespace kel {
namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

struct HandleCloser {
  int handle;
  ~HandleCloser() { platform::dos_close(handle); }
};

}  // namespace

bool read_payload_locator(int handle, PayloadLocator& out) {
  uint8_t header[kMzHeaderRead];
  if (platform::dos_seek(handle, 0, platform::SeekOrigin::start) != 0) return false;
  if (platform::dos_read(handle, header, sizeof header) != kMzHeaderRead) return false;
  uint32_t locator_at = static_cast<uint32_t>(u16(header + 24)) + 4u * u16(header + 6);
  if (platform::dos_seek(handle, locator_at, platform::SeekOrigin::start) <= 0) return false;
  uint8_t locator[kLocatorSize];
  if (platform::dos_read(handle, locator, sizeof locator) != kLocatorSize) return false;
  if (u16(locator + 2) != kLocatorSecondSignature || u16(locator + 0) != kLocatorFirstSignature) return false;
  out.directory_offset = u32(locator + 6);
  out.entry_count = u16(locator + 10);
  out.code[0] = static_cast<char>(locator[12]);
  out.code[1] = locator[12] != 0 ? static_cast<char>(locator[13]) : '\0';
  out.code[2] = '\0';
  return true;
}

bool read_payload_record(int handle, PayloadRecord& out) {
  uint8_t record[kPayloadEntrySize];
  if (platform::dos_read(handle, record, sizeof record) != kPayloadEntrySize) return false;
  std::memcpy(out.name, record + 30, 12);
  out.name[12] = '\0';
  out.size = u32(record + 26);
  long long here = platform::dos_seek(handle, 0, platform::SeekOrigin::current);
  if (here < 0) return false;
  out.offset = static_cast<uint32_t>(here);
  // A failed step forward shows at the next read.
  platform::dos_seek(handle, out.size, platform::SeekOrigin::current);
  return true;
}

void read_payload_directory() {
  int handle = platform::dos_open(g_shell.installer_path, platform::OpenAccess::read);
  if (handle < 0) return;
  HandleCloser closer{handle};
  PayloadLocator locator;
  if (!read_payload_locator(handle, locator)) return;
  char catalog_name[13];
  format_message(catalog_name, sizeof catalog_name, "RESOURCE%s", {".ARJ"});
  std::memcpy(g_distribution_code, locator.code, sizeof locator.code);
  if (platform::dos_seek(handle, locator.directory_offset, platform::SeekOrigin::start) < 0) return;
  PayloadRecord record;
  for (uint16_t read = 0; read < locator.entry_count && g_shell.program_count < kMaxPrograms; ++read) {
    if (!read_payload_record(handle, record)) break;
    if (std::strcmp(record.name, catalog_name) == 0) {
      g_shell.catalog_offset = record.offset;
      continue;
    }
    ProgramEntry& entry = g_shell.programs[g_shell.program_count++];
    std::memcpy(entry.name, record.name, sizeof entry.name);
    entry.archive_path = g_shell.installer_path;
    entry.archive_offset = record.offset;
  }
}

}  // namespace kel
