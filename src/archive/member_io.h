// A member's packed bytes straight from the archive's input layer, and its
// decoded bytes to the output layer: the two ends the decoders are given on the
// installer's own thread.
#pragma once

#include <cstdint>

#include "decode/decoder_io.h"

namespace kel {

class InputLayerSource final : public ByteSource {
 public:
  bool next(const uint8_t*& begin, const uint8_t*& end, uint32_t limit) override;
  bool has(uint32_t n) override;
  void move(int32_t delta) override;
};

// Decoded bytes go out through write_output, at most 65535 at a time.
class WriteOutputSink final : public OutputSink {
 public:
  void take(const uint8_t* data, uint32_t n) override;
};

}  // namespace kel
