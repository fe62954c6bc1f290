// The file services of the platform interface, on DOS itself.
#include "format/dos_time.h"
#include "platform/dos/dos_services.h"
#include "platform/files.h"

namespace kel::platform {

namespace {

// DOS moves at most 64 KB less one byte per call; pieces stay well below.
constexpr unsigned long kLargestTransfer = 0xFE00;

dos::FindData g_transfer_area;

void take_found(FindRecord& record) {
  record.attribute = g_transfer_area.attribute;
  record.time = g_transfer_area.time;
  record.date = g_transfer_area.date;
  record.size = g_transfer_area.size;
  for (int i = 0; i < 13; ++i) record.name[i] = g_transfer_area.name[i];
  record.name[12] = '\0';
  for (int i = 0; i < 21; ++i) record.dos_search[i] = g_transfer_area.reserved[i];
}

}  // namespace

int dos_open(const char* path, OpenAccess access) {
  uint8_t mode = access == OpenAccess::read ? 0 : access == OpenAccess::write ? 1 : 2;
  return dos::open_file(path, mode);
}

int dos_create(const char* path) {
  // DOS refuses to truncate a read-only file (access denied), but DOSBox's own
  // drives truncate it all the same (a disk image, or a folder when DOSBox runs
  // as root): the attribute is looked at first, so that such a file is refused
  // everywhere, as the Linux host refuses a file without write bits.
  uint16_t attributes = 0;
  if (dos::get_attributes(path, attributes) == 0 && (attributes & kAttrReadOnly) != 0) {
    dos::dos_last_error = 5;
    return -1;
  }
  return dos::create_file(path, 0);
}

int dos_close(int handle) { return dos::close_file(handle); }

long dos_read(int handle, void* buffer, unsigned long count) {
  auto* at = static_cast<uint8_t*>(buffer);
  unsigned long done = 0;
  while (done < count) {
    unsigned long piece = count - done > kLargestTransfer ? kLargestTransfer : count - done;
    int n = dos::read_file(handle, at + done, static_cast<uint16_t>(piece));
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    done += static_cast<unsigned long>(n);
    if (static_cast<unsigned long>(n) < piece) break;
  }
  return static_cast<long>(done);
}

long dos_write(int handle, const void* buffer, unsigned long count) {
  // A write of no bytes sets the file's end at the current position, as DOS does.
  if (count == 0) return dos::write_file(handle, buffer, 0) < 0 ? -1 : 0;
  auto* at = static_cast<const uint8_t*>(buffer);
  unsigned long done = 0;
  while (done < count) {
    unsigned long piece = count - done > kLargestTransfer ? kLargestTransfer : count - done;
    int n = dos::write_file(handle, at + done, static_cast<uint16_t>(piece));
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    done += static_cast<unsigned long>(n);
    if (static_cast<unsigned long>(n) < piece) break;  // the disk is full
  }
  return static_cast<long>(done);
}

long long dos_seek(int handle, long long offset, SeekOrigin origin) {
  if (offset > 0x7FFFFFFFLL || offset < -0x7FFFFFFFLL) return -1;
  int32_t at = dos::seek_file(handle, static_cast<int32_t>(offset), static_cast<uint8_t>(origin));
  return at < 0 ? -1 : at;
}

// Nothing but the user ends the program on DOS, through the installer's own keys.
void dos_unfinished_split(const char*) {}

int dos_delete(const char* path) { return dos::delete_file(path); }

int dos_make_directory(const char* path) { return dos::make_directory(path); }

int dos_set_file_time(int handle, uint16_t dos_date, uint16_t dos_time) {
  return dos::set_file_time(handle, dos_date, dos_time);
}

int dos_set_attributes(const char* path, uint16_t attributes) { return dos::set_attributes(path, attributes); }

DiskFree dos_get_free_space(int drive_number) {
  dos::FreeSpace f = dos::get_free_space(drive_number);
  DiskFree d;
  d.sectors_per_cluster = f.sectors_per_cluster;
  if (f.sectors_per_cluster == 0xFFFF) return d;
  d.available_clusters = f.available_clusters;
  d.bytes_per_sector = f.bytes_per_sector;
  d.total_clusters = f.total_clusters;
  return d;
}

int dos_find_first(const char* pattern, uint8_t attributes, FindRecord& record) {
  dos::set_transfer_area(&g_transfer_area);
  if (dos::find_first(pattern, attributes) != 0) return -1;
  take_found(record);
  return 0;
}

int dos_find_next(FindRecord& record) {
  // Another search may have used the transfer area since: DOS goes on from the
  // state the record kept.
  for (int i = 0; i < 21; ++i) g_transfer_area.reserved[i] = record.dos_search[i];
  dos::set_transfer_area(&g_transfer_area);
  if (dos::find_next() != 0) return -1;
  take_found(record);
  return 0;
}

uint32_t dos_stamp_from_unix(int64_t seconds) {
  // DOS keeps no time zone: a UNIX time is taken as local time at UTC.
  return kel::dos_stamp_from_unix(seconds, 0);
}

void dos_close_all() {
  // DOS closes a program's handles when it ends.
}

}  // namespace kel::platform
