/*
 * Decodes one member with the clear decoders. stream_begin binds the source, ring and sink, then
 * method 4 or the Huffman decoder consumes the bits, and stream_end flushes the ring and reports
 * the packed bytes not taken.
 */
#include "decode/clear_decoder.h"

#include "decode/method4.h"

namespace kel {

ClearResult ClearDecoder::decode(uint16_t method, ByteSource& source, uint32_t packed_size, int32_t original_size,
                                 OutputSink& sink, RingByte* ring) {
  stream_begin(stream_, source, packed_size, ring, sink);
  if (method == 4) decode_method4(stream_, original_size);
  else decode_huffman(stream_, huffman_, original_size);
  ClearResult result;
  result.packed_left = stream_end(stream_);
  result.error = stream_.error;
  return result;
}

}  // namespace kel
