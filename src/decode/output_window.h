// The fast decoders' output: a linear window that holds the ring's history in
// front of the new bytes, written out in large pieces and slid back.
#pragma once

#include <cstdint>

#include "decode/bit_reader.h"

namespace kel {

class OutputWindow {
 public:
  static constexpr int kHistory = kRingSize;
  static constexpr int kChunk = 16 * 65535;
  static constexpr int kSlack = 512;  // room for a match and a word copy past the chunk

  // Starts a member: the history is the ring as the previous member left it.
  void begin();
  // Writes out what is new and slides the history back to the front.
  void flush();
  // Ends a member: writes out the rest and leaves the ring as the byte-at-a-time
  // decoder would have left it after total bytes.
  void end(uint32_t total);

  uint8_t* data() { return buffer_; }
  uint8_t* out = nullptr;         // next byte to write
  uint8_t* flush_at = nullptr;    // flush once out passes this
  uint8_t* history_start() { return buffer_; }

 private:
  uint8_t* written_ = nullptr;    // first byte not yet written out
  alignas(64) uint8_t buffer_[kHistory + kChunk + kSlack];
};

extern OutputWindow g_window;

}  // namespace kel
