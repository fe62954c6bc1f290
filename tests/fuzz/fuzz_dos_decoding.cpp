// Archives of any bytes decoded as the DOS engine decodes them: the clear
// decoders only, fed by the archive's input layer and delivering through the
// output layer. Whatever the bytes, no member makes more output than its packed
// data can encode. The decoders take no more than the few bytes their look-ahead
// reaches past a member, and a block of the Huffman-coded methods needs at least
// 54 bits of header for its 65536 symbols of at most 256 bytes (method 4 encodes
// far less per bit): a member that claims more than that fails, so a bomb ends
// at once instead of writing for hours.
#include <cstddef>
#include <cstdint>

#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/member_decoding.h"
#include "archive/output.h"
#include "console/recovery.h"
#include "decode/decoder_io.h"
#include "fuzz_support.h"

namespace {

// The most bytes a member of packed bytes can encode.
uint64_t encodable(uint32_t packed) {
  uint64_t bits = (static_cast<uint64_t>(packed) + kel::kReadAheadBytes) * 8;
  return (bits / 54 + 1) * 65536 * 256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kel::fuzzing::write_on_drive_a("IN.ARJ", data, size)) return 0;
  using namespace kel;
  g_fast_decoders = false;  // the DOS engine has no others
  if (archive_open("A:\\IN.ARJ") != 0) return 0;
  recover([&] {
    int32_t pos = find_header(0);
    ArchiveEntry entry;
    if (pos < 0 || archive_seek(pos, Origin::start) != 0 || read_header(entry, nullptr) != 0) return;
    for (int members = 0; members < 8 && read_header(entry, nullptr) == 0; ++members) {
      if (check_member(nullptr) != 0) continue;
      uint32_t packed = g_member.compressed_size;
      if (g_member.original_size > (1u << 20)) {
        // A claim beyond what the packed bytes encode must fail: tried where they
        // are few (the bound is then small), else cut to keep runs quick.
        if (packed > 32 || g_member.original_size <= encodable(packed)) g_member.original_size = 1u << 20;
      }
      g_output = OutputState{};
      g_output.discard = true;
      int32_t start = archive_tell();
      RecoveryKind kind = recover([] { extract_data(); });
      // The input never runs past the member's packed bytes.
      if (archive_tell() - start > static_cast<int32_t>(packed)) __builtin_trap();
      // A member that decoded whole encoded no more than its packed bytes can.
      if (kind == kRecoveryFinished && g_member.method != 0 && g_member.original_size > encodable(packed))
        __builtin_trap();
      if (kind != kRecoveryFinished) return;
    }
  });
  g_output = OutputState{};
  g_fast_decoders = true;
  archive_close();
  return 0;
}
