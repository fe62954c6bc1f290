/*
 * Prepares a FastDecoder for one member and runs it. used_history is cleared, the input takes the
 * member's packed bytes from source, and the window binds sink and ring. The chosen decoder then
 * returns the packed bytes taken.
 */
#include "decode/fast_decoder.h"

#include "decode/huffman_fast_state.h"

namespace kel {

FastDecoder::FastDecoder() : huffman(std::make_unique<HuffmanFastState>()) {}
FastDecoder::~FastDecoder() = default;

uint32_t FastDecoder::decode(uint16_t method, ByteSource& source, uint32_t size, int32_t original_size,
                             OutputSink& sink, uint8_t* ring) {
  used_history = false;
  in.begin(source, size);
  window.begin(sink, ring);
  return method == 4 ? decode_method4_fast(*this, original_size) : decode_huffman_fast(*this, original_size);
}

}  // namespace kel
