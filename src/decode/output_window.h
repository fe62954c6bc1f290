// The fast decoders' output: a linear window that holds the ring's history in
// front of the new bytes, handed on in large pieces and slid back.
#pragma once

#include <cstdint>

#include "decode/clear_stream.h"
#include "decode/decoder_io.h"

namespace kel {

class OutputWindow {
 public:
  static constexpr int kHistory = kRingSize;
  static constexpr int kChunk = 16 * 65535;
  static constexpr int kSlack = 512;  // room for a match and a word copy past the chunk

  OutputWindow();

  // Starts a member whose bytes go to sink. With a ring, the history is the ring
  // as the previous member left it; without one it is whatever the window held.
  void begin(OutputSink& sink, uint8_t* ring);
  // Hands on what is new and slides the history back to the front.
  void flush();
  // Ends a member: hands on the rest and, with a ring, leaves it as the
  // byte-at-a-time decoder would have left it after total bytes.
  void end(uint32_t total);

  uint8_t* data() { return buffer_; }
  uint8_t* out = nullptr;         // next byte to write
  uint8_t* flush_at = nullptr;    // flush once out passes this

 private:
  OutputSink* sink_ = nullptr;
  uint8_t* ring_ = nullptr;
  uint8_t* written_ = nullptr;    // first byte not yet handed on
  alignas(64) uint8_t buffer_[kHistory + kChunk + kSlack];
};

}  // namespace kel
