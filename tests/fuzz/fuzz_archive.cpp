// Archives of any bytes through the header search, the header reader and both
// decoders (the member data decoded to nowhere): never a read or write outside
// an array, never a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/output.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kel::fuzzing::write_on_drive_a("IN.ARJ", data, size)) return 0;

  using namespace kel;
  if (archive_open("A:\\IN.ARJ") != 0) return 0;
  recover([&] {
    int32_t pos = find_header(0);
    ArchiveEntry entry;
    char comment[kCommentSize];
    if (pos >= 0 && archive_seek(pos, Origin::start) == 0 && read_header(entry, comment) == 0) {
      for (int members = 0; members < 8 && read_header(entry, nullptr) == 0; ++members) {
        if (check_member(nullptr) != 0) continue;
        // Keep each member small so that a run stays quick.
        if (g_member.original_size > 1u << 20) g_member.original_size = 1u << 20;
        g_output = OutputState{};
        g_output.discard = true;
        extract_data();
      }
    }
  });
  g_output = OutputState{};
  archive_close();
  return 0;
}
