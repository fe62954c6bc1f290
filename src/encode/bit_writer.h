// Bits written most significant first, the order in which the ARJ decoders read them.
#pragma once

#include <cstdint>
#include <vector>

namespace kel::pack {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Appends the low n bits of value (n up to 32).
  void put(uint32_t value, int n) {
    if (n == 0) return;
    bits_ = (bits_ << n) | (value & ((n == 32) ? 0xFFFFFFFFu : ((1u << n) - 1)));
    count_ += n;
    if (count_ >= 32) {
      // Four bytes at once keep the 64-bit accumulator below 64 bits.
      count_ -= 32;
      uint32_t word = static_cast<uint32_t>(bits_ >> count_);
      uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                          static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
      out_.insert(out_.end(), bytes, bytes + 4);
    }
  }
  // The bits put but not yet appended as whole bytes.
  int pending_bits() const { return count_; }
  // Pads the last byte with zero bits.
  void flush() {
    while (count_ >= 8) {
      count_ -= 8;
      out_.push_back(static_cast<uint8_t>(bits_ >> count_));
    }
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(bits_ << (8 - count_)));
    count_ = 0;
    bits_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace kel::pack
