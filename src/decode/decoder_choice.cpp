/*
 * Chooses between the clear and fast decoders for the current member. On the DOS host only the
 * clear decoders exist. Elsewhere the fast ones are the default: the archive input buffer serves
 * as their ByteSource and write_output as their OutputSink. One FastDecoder is reused across
 * calls, the packed bytes it took come off g_member.compressed_left, and a thrown DecodeFailure
 * ends in fatal_message.
 */
#include "decode/decoder_choice.h"

#include "decode/huffman.h"
#include "decode/method4.h"

#if KEL_HOST_DOS
namespace kel {

// The DOS engine carries the clear decoders only.
bool g_fast_decoders = false;

void decode_member(uint16_t method, int32_t original_size) {
  if (method == 4) decode_method4(original_size);
  else decode_huffman(original_size);
}

}  // namespace kel
#else
#include <memory>

#include "archive/headers.h"
#include "archive/input.h"
#include "archive/output.h"
#include "console/messages.h"
#include "decode/fast_decoder.h"

namespace kel {

bool g_fast_decoders = true;

namespace {

// The member's packed bytes straight from the archive's input buffer.
class InputLayerSource final : public ByteSource {
 public:
  bool next(const uint8_t*& begin, const uint8_t*& end, uint32_t limit) override {
    // Fetches more input only when none is buffered; a nonzero ensure_input result means the
    // archive has ended.
    if (g_input.buffered_count <= 0 && ensure_input(1) != 0) return false;
    uint32_t n = static_cast<uint32_t>(g_input.buffered_count);
    if (n > limit) n = limit;
    begin = g_command_buffer + g_input.read_offset;
    end = begin + n;
    g_input.read_offset += static_cast<int>(n);
    g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - static_cast<int16_t>(n));
    return true;
  }
  bool has(uint32_t n) override { return ensure_input(static_cast<int16_t>(n)) == 0; }
  void move(int32_t delta) override { archive_seek(delta, Origin::current); }
};

// Decoded bytes go out through write_output, at most 65535 at a time.
class WriteOutputSink final : public OutputSink {
 public:
  void take(const uint8_t* data, uint32_t n) override {
    while (n > 0) {
      // Output goes in pieces of at most 65535 bytes, so 100000 bytes go out as 65535 then 34465.
      uint16_t piece = static_cast<uint16_t>(n > 65535 ? 65535 : n);
      write_output(data, piece);
      data += piece;
      n -= piece;
    }
  }
};

FastDecoder& own_decoder() {
  // Created on first use and kept for later members, so its state is allocated once.
  static auto decoder = std::make_unique<FastDecoder>();
  return *decoder;
}

}  // namespace

void decode_member(uint16_t method, int32_t original_size) {
  if (!g_fast_decoders) {
    if (method == 4) decode_method4(original_size);
    else decode_huffman(original_size);
    return;
  }
  InputLayerSource source;
  WriteOutputSink sink;
  try {
    uint32_t fetched = own_decoder().decode(method, source, g_member.compressed_left, original_size, sink, g_ring);
    // decode returns the packed bytes it took, so with 1000 left and 998 taken, 2 remain.
    g_member.compressed_left -= fetched;
  } catch (const DecodeFailure& failure) {
    fatal_message(failure.message);
  }
}

}  // namespace kel
#endif  // KEL_HOST_DOS
