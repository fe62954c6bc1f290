// Bits written most significant first, the order in which the ARJ decoders read
// them, handed to a sink in runs of whole bytes: gathered in a small buffer so
// the sink is called once in a while, not for every four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace kel::pack {

// Where packed bytes go: the mirror of the decoders' OutputSink.
class ByteSink {
 public:
  virtual void take(const uint8_t* data, size_t n) = 0;

 protected:
  ~ByteSink() = default;
};

// Appends the packed bytes to a vector.
class VectorByteSink final : public ByteSink {
 public:
  explicit VectorByteSink(std::vector<uint8_t>& out) : out_(out) {}
  void take(const uint8_t* data, size_t n) override { out_.insert(out_.end(), data, data + n); }

 private:
  std::vector<uint8_t>& out_;
};

class BitWriter {
 public:
  explicit BitWriter(ByteSink& sink) : sink_(&sink) {}
  // Appends to out.
  explicit BitWriter(std::vector<uint8_t>& out) : own_(std::in_place, out), sink_(&*own_) {}
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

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
      std::memcpy(buffer_ + used_, bytes, 4);
      used_ += 4;
      if (used_ == kBufferWords * 4) drain();
    }
  }
  // The bits put but not yet whole bytes (they stay here through drain).
  int pending_bits() const { return count_; }
  // Hands the buffered whole bytes to the sink.
  void drain() {
    if (used_ > 0) sink_->take(buffer_, used_);
    used_ = 0;
  }
  // Pads the last byte with zero bits and hands everything to the sink.
  void flush() {
    while (count_ >= 8) {
      count_ -= 8;
      buffer_[used_++] = static_cast<uint8_t>(bits_ >> count_);
    }
    if (count_ > 0) buffer_[used_++] = static_cast<uint8_t>(bits_ << (8 - count_));
    drain();
    count_ = 0;
    bits_ = 0;
  }

 private:
  static constexpr size_t kBufferWords = 16;

  std::optional<VectorByteSink> own_;
  ByteSink* sink_;
  uint8_t buffer_[kBufferWords * 4 + 4];  // whole words; flush adds at most four bytes
  size_t used_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace kel::pack
