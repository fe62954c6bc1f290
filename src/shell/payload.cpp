/*
 * Finds the payload in the installer's own file and fills the program table from its directory.
 * The locator is found through the MZ header. The directory at its offset is a run of records, and
 * the announced file's bytes follow each record. The record named RESOURCE.ARJ only sets the
 * catalog offset. Each other record becomes a program entry that points into the installer file at
 * the offset where its archive begins.
 */
#include "shell/payload.h"

#include <cstring>

#include "archive/extract.h"
#include "console/windows.h"
#include "platform/files.h"
#include "shell/program_table.h"

namespace kel {
namespace {

// Closes the handle on every return from read_payload_directory.
struct HandleCloser {
  int handle;
  ~HandleCloser() { platform::dos_close(handle); }
};

}  // namespace

bool read_payload_locator(int handle, PayloadLocator& out) {
  uint8_t header[kMzHeaderRead];
  if (platform::dos_seek(handle, 0, platform::SeekOrigin::start) != 0) return false;
  if (platform::dos_read(handle, header, sizeof header) != kMzHeaderRead) return false;
  // A failed seek and a locator offset of 0 both count as no locator.
  if (platform::dos_seek(handle, payload_locator_offset(header), platform::SeekOrigin::start) <= 0) return false;
  uint8_t locator[kLocatorSize];
  if (platform::dos_read(handle, locator, sizeof locator) != kLocatorSize) return false;
  return parse_payload_locator(locator, out);
}

bool read_payload_record(int handle, PayloadRecord& out) {
  uint8_t record[kPayloadEntrySize];
  if (platform::dos_read(handle, record, sizeof record) != kPayloadEntrySize) return false;
  parse_payload_record(record, out);
  long long here = platform::dos_seek(handle, 0, platform::SeekOrigin::current);
  if (here < 0) return false;
  // The offset is the position just behind the record, where the announced file's bytes begin.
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
  // Once the table is full, the remaining records are not read, including a catalog record among
  // them. The catalog record itself takes no slot.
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
