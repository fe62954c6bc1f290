// Packed data of any bytes through each decoder into a memory block of the
// member's size: nothing is written past the block, nothing read outside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/output.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "decode/huffman.h"
#include "decode/method4.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // First byte: the method; next two: the original size (up to 64 KiB).
  int method = data[0] % 2 == 0 ? 1 : 4;
  uint32_t original = static_cast<uint32_t>(data[1] | (data[2] << 8));
  if (!kel::fuzzing::write_on_drive_a("PACKED", data + 3, size - 3)) return 0;

  using namespace kel;
  if (archive_open("A:\\PACKED") != 0) return 0;
  std::vector<uint8_t> block(original + 1);
  g_member = MemberHeader{};
  g_member.compressed_size = g_member.compressed_left = static_cast<uint32_t>(size - 3);
  g_member.original_size = original;
  g_output = OutputState{};
  g_output.output_pointer = block.data();
  g_output.output_limit = original;
  recover([&] {
    if (method == 1) decode_huffman(static_cast<int32_t>(original));
    else decode_method4(static_cast<int32_t>(original));
  });
  if (g_output.output_pointer > block.data() + original) __builtin_trap();
  g_output = OutputState{};
  archive_close();
  return 0;
}
