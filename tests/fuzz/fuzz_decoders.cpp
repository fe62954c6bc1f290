// Packed data of any bytes through each clear decoder, from a buffer: the output
// is never longer than the member, the input is never handed back past where it
// was taken, and a failure is a value, never a crash.
#include <cstddef>
#include <cstdint>

#include "byte_buffers.h"
#include "decode/clear_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  using namespace kel;
  // First byte: the method, whether the archive ends inside the member, and the
  // view size; next two: the original size (up to 64 KiB).
  int method = data[0] % 2 == 0 ? 1 : 4;
  bool truncated = (data[0] & 2) != 0;
  uint32_t view = 1u + (data[0] >> 2) * 67u;
  uint32_t original = static_cast<uint32_t>(data[1] | (data[2] << 8));
  auto packed_size = static_cast<uint32_t>(size - 3);
  if (truncated) packed_size += 100;

  static ClearDecoder decoder;
  static uint8_t ring[kRingSize];
  BufferSource source(data + 3, size - 3, view);
  VectorSink sink;
  ClearResult result = decoder.decode(static_cast<uint16_t>(method), source, packed_size, static_cast<int32_t>(original),
                                      sink, ring);
  if (sink.bytes.size() > original) __builtin_trap();
  if (source.moved_outside() || result.packed_left > packed_size) __builtin_trap();
  if (result.error == DecodeError::none && source.position() != packed_size - result.packed_left) __builtin_trap();
  return 0;
}
