// Archives of any bytes checked member by member twice: decoded on this thread
// alone, and with a thread decoding ahead (which reads the headers on its own).
// Every member must come out the same: its CRC, the message that ended it, and
// where the input stands after it. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/crc.h"
#include "archive/decode_ahead.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/member_decoding.h"
#include "archive/output.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "fuzz_support.h"

namespace {

struct Step {
  uint32_t crc;
  int32_t position;
  uint32_t compressed_left;
  int message;
  bool operator==(const Step&) const = default;
};

std::vector<Step> check_all(int threads) {
  using namespace kel;
  std::vector<Step> steps;
  for (int i = 0; i < kRingSize; ++i) g_ring[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  if (archive_open("A:\\IN.ARJ") != 0) return steps;
  g_decode_ahead_threads = threads;
  {
    DecodeAheadScope ahead("A:\\IN.ARJ", threads);
    if (recover([&] {
      int32_t pos = find_header(0);
      ArchiveEntry entry;
      if (pos >= 0 && archive_seek(pos, Origin::start) == 0 && read_header(entry, nullptr) == 0) {
        for (int members = 0; members < 16 && read_header(entry, nullptr) == 0; ++members) {
          if (check_member(nullptr) != 0) continue;
          // Keep each member small so that a run stays quick (the thread ahead,
          // which read the header's own size, sees a different member and is
          // started over here).
          if (g_member.original_size > 1u << 20) g_member.original_size = 1u << 20;
          g_output = OutputState{};
          g_output.discard = true;
          g_last_fatal_message = 0;
          extract_data();
          steps.push_back({g_running_crc, archive_tell(), g_member.compressed_left, 0});
        }
      }
    }) != kRecoveryFinished) {
      steps.push_back({g_running_crc, 0, 0, g_last_fatal_message});
    }
  }
  g_output = OutputState{};
  archive_close();
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;  // small archives keep the runs quick
  if (!kel::fuzzing::write_on_drive_a("IN.ARJ", data, size)) return 0;
  if (check_all(0) != check_all(1)) std::abort();
  return 0;
}
