// The encoders and the clear decoders alone, with no archive, file or host:
// whatever the encoders pack, quick or best, whole or as two stretches the
// second of which reaches back into the first (as a large file is packed a
// stretch at a time), the clear decoder of its method gives back exactly the
// bytes, and takes every packed byte. Input: a byte for the method and the
// parse, a byte for where the second stretch begins (a share of the data), then
// the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_buffers.h"
#include "decode/clear_decoder.h"
#include "encode/bit_writer.h"
#include "encode/compressor.h"

namespace {

bool decodes_to(int method, const std::vector<uint8_t>& packed, const uint8_t* bytes, size_t n) {
  static kel::ClearDecoder decoder;
  static std::vector<uint8_t> ring(kel::kRingSize);
  kel::BufferSource source(packed);
  kel::VectorSink sink;
  kel::ClearResult r = decoder.decode(static_cast<uint16_t>(method), source, static_cast<uint32_t>(packed.size()),
                                      static_cast<int32_t>(n), sink, ring.data());
  return r.error == kel::DecodeError::none && r.packed_left == 0 && sink.bytes == std::vector<uint8_t>(bytes, bytes + n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 17)) return 0;
  const int method = 1 + data[0] % 4;
  const bool best = (data[0] & 0x80) != 0;
  const uint8_t* bytes = data + 2;
  const size_t n = size - 2;
  const size_t split = n * data[1] / 255;

  if (!decodes_to(method, kel::pack::compress(bytes, n, method, best), bytes, n)) __builtin_trap();

  std::vector<uint8_t> packed;
  kel::pack::BitWriter bits(packed);
  size_t took = 0;
  if (split > 0) took += kel::pack::compress_stretch(bytes, 0, split, method, best, UINT64_MAX, bits);
  if (split < n) took += kel::pack::compress_stretch(bytes, split, n, method, best, UINT64_MAX, bits);
  bits.flush();
  if (took != n || !decodes_to(method, packed, bytes, n)) __builtin_trap();
  return 0;
}
