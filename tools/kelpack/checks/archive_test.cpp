/*
 * Reads the payload records of an installer image, and tests an ARJ archive by decoding every
 * member of each volume against its CRC-32. test_archive walks the volumes. test_volume opens each
 * one and reads its main header under recover. test_members counts sound and faulty members in
 * counters shared across the whole walk. The archive layer's state is global, so each volume is
 * closed before the next one is opened.
 */
#include "checks/archive_test.h"

#include <cstdio>
#include <cstring>

#include "archive/crc.h"
#include "archive/decode_ahead.h"
#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/output.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "platform/files.h"
#include "host/progress_bar.h"
#include "host/session.h"
#include "host/shown_text.h"
#include "shell/payload.h"

namespace kel::pack {
namespace {

// Closes the open archive on every exit from test_volume, including the early returns after
// recover.
struct ArchiveCloser {
  ~ArchiveCloser() { archive_close(); }
};

}  // namespace

// The payload records of an installer image, or nothing when the file is no image.
bool payload_of(const std::string& dos_path, std::vector<Part>& parts, std::string& code) {
  int handle = platform::dos_open(dos_path.c_str(), platform::OpenAccess::read);
  if (handle < 0) return false;
  PayloadLocator locator;
  bool image = read_payload_locator(handle, locator);
  // A failed seek still reports an image, with no parts and the code left unchanged.
  if (image && platform::dos_seek(handle, locator.directory_offset, platform::SeekOrigin::start) >= 0) {
    code = locator.code;
    PayloadRecord record;
    // The loop stops at entry_count or at the first record that cannot be read, so parts may hold
    // fewer records.
    for (uint16_t i = 0; i < locator.entry_count && read_payload_record(handle, record); ++i)
      parts.push_back({record.name, record.offset, record.size});
  }
  platform::dos_close(handle);
  return image;
}

namespace {

// Decodes the members of the volume open at path, its main header read, and
// counts each sound or faulty.
void test_members(const char* path, ArchiveEntry& entry, int& faults, int& sound) {
  DecodeAheadScope ahead(path, decode_ahead_threads(true));
  int r;
  while ((r = read_header(entry, nullptr)) == 0) {
    if (check_member(nullptr) != 0) {
      progress_printf("%s: %s cannot be tested (garbled, or an unknown method, version or type)\n", path,
                      shown(entry.path).c_str());
      ++faults;
      continue;
    }
    // Each member gets a fresh output state with discard set before extract_data decodes it for
    // the CRC check.
    g_output = OutputState{};
    g_output.discard = true;
    extract_data();
    if (crc_matches(g_member.file_crc)) {
      ++sound;
    } else {
      progress_printf("%s: %s: %s", path, shown(entry.path).c_str(), message(106).c_str());
      ++faults;
    }
  }
  // Only a negative result counts as a damaged header; any other nonzero result ends the loop
  // without a fault.
  if (r < 0) {
    progress_printf("%s: damaged header behind %s\n", path, shown(entry.path).c_str());
    ++faults;
  }
}

// Tests one volume; false when it cannot be read to its end (the reason printed).
bool test_volume(const char* path, const VolumeWalk& walk, uint16_t& continues, int& faults, int& sound) {
  if (archive_open(path) != 0) {
    progress_printf("%s: cannot be opened\n", path);
    return false;
  }
  ArchiveCloser closer;
  ArchiveEntry entry;
  bool no_archive = false;
  RecoveryKind kind = recover([&] {
    if (find_main_header(walk) < 0 || read_header(entry, nullptr) != 0) {
      no_archive = true;
      return;
    }
    continues = entry.continues;
    test_members(path, entry, faults, sound);
  });
  if (kind != kRecoveryFinished) {
    // The message itself has been printed by the layer that raised it.
    progress_printf("\n%s: %s is damaged\n", path, shown(entry.path).c_str());
    return false;
  }
  if (no_archive) {
    progress_printf("%s: no ARJ archive\n", path);
    return false;
  }
  g_output = OutputState{};
  archive_close();
  return true;
}

}  // namespace

int test_archive(const std::string& dos_path, int32_t start) {
  char path[kPathSize];
  std::strcpy(path, dos_path.c_str());
  VolumeWalk walk;
  walk.start = start;
  int faults = 0, sound = 0;
  for (;;) {
    uint16_t continues = 0;
    // Adding one keeps the result nonzero when a volume cannot be read before any fault was
    // counted; a first volume that cannot be opened gives 1.
    if (!test_volume(path, walk, continues, faults, sound)) return faults + 1;
    // The walk goes on with the same path buffer and walk for as long as next_volume accepts the
    // continues flag read from this volume's main header.
    if (!next_volume(path, continues, walk)) break;
  }
  progress_printf("%s: %d members sound, %d faults\n", dos_path.c_str(), sound, faults);
  return faults;
}

}  // namespace kel::pack
