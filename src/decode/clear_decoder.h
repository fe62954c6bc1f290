// The clear decoders of methods 1 to 4 behind one call: the reference the fast
// decoders are checked against, and the only decoders a small host carries.
#pragma once

#include <cstdint>

#include "decode/clear_stream.h"
#include "decode/decoder_io.h"
#include "decode/huffman.h"

namespace kel {

struct ClearResult {
  DecodeError error = DecodeError::none;
  uint32_t packed_left = 0;  // packed bytes of the member the decoder did not take
};

class ClearDecoder {
 public:
  // Decodes one member of packed_size bytes (method 1 to 4) into sink; its
  // history is the ring, which is left as the member leaves it. Never throws:
  // a failure is in the result, and then sink has had only whole rings.
  ClearResult decode(uint16_t method, ByteSource& source, uint32_t packed_size, int32_t original_size,
                     OutputSink& sink, RingByte* ring);

 private:
  ClearStream stream_;
  HuffmanState huffman_;
};

}  // namespace kel
