// A decoder's two ends over memory: packed bytes from a buffer, handed out in
// views of a chosen size, and decoded bytes collected. For the decoder tests and
// the decoder fuzz target, which need no archive and no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/decoder_io.h"

namespace kel {

class BufferSource final : public ByteSource {
 public:
  // The archive's bytes from the member's first packed byte on; views of at
  // most view bytes.
  BufferSource(const uint8_t* data, size_t size, uint32_t view = 4096) : data_(data), size_(size), view_(view) {}
  explicit BufferSource(const std::vector<uint8_t>& bytes, uint32_t view = 4096)
      : BufferSource(bytes.data(), bytes.size(), view) {}

  bool next(const uint8_t*& begin, const uint8_t*& end, uint32_t limit) override {
    if (position_ >= size_) return false;
    size_t n = size_ - position_;
    if (n > limit) n = limit;
    if (n > view_) n = view_;
    begin = data_ + position_;
    end = begin + n;
    position_ += n;
    return true;
  }
  bool has(uint32_t n) override { return position_ + n <= size_; }
  void move(int32_t delta) override {
    // Never before the member or past the end of what exists: a decoder that
    // moves so is wrong, and the position says so.
    int64_t to = static_cast<int64_t>(position_) + delta;
    moved_outside_ |= to < 0 || static_cast<size_t>(to) > size_;
    position_ = to < 0 ? 0 : static_cast<size_t>(to);
  }

  size_t position() const { return position_; }
  bool moved_outside() const { return moved_outside_; }

 private:
  const uint8_t* data_;
  size_t size_;
  uint32_t view_;
  size_t position_ = 0;
  bool moved_outside_ = false;
};

class VectorSink final : public OutputSink {
 public:
  void take(const uint8_t* data, uint32_t n) override { bytes.insert(bytes.end(), data, data + n); }
  std::vector<uint8_t> bytes;
};

}  // namespace kel
