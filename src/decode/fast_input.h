// The fast decoders' bit input: a 64-bit buffer filled eight bytes at a time
// straight from the archive input buffer, with exact accounting so that a member
// ends with the input where the one-byte-at-a-time reader would leave it.
#pragma once

#include <cstdint>

#include "decode/decoder_io.h"

namespace kel {

// The input's hot state, held in locals by a decoder's fast loop.
struct HotBits {
  uint64_t bits;
  int count;
  const uint8_t* next;
  const uint8_t* end;
  uint64_t loaded_bits;

  // At least 56 valid bits; needs 8 bytes in the view.
  inline void refill() {
    uint64_t w;
    __builtin_memcpy(&w, next, 8);
    bits |= __builtin_bswap64(w) >> count;
    int bytes = (63 - count) >> 3;
    next += bytes;
    loaded_bits += static_cast<uint64_t>(bytes) * 8;
    count |= 56;
  }
  bool roomy() const { return end - next >= 8; }
  inline void drop(int n) {
    bits <<= n;
    count -= n;
  }
};

class FastInput {
 public:
  HotBits hot() const { return HotBits{bits_, count_, next_, end_, loaded_bits_}; }
  void set_hot(const HotBits& h) {
    bits_ = h.bits;
    count_ = h.count;
    next_ = h.next;
    loaded_bits_ = h.loaded_bits;
  }

  // Takes over a member of size packed bytes from the source.
  void begin(ByteSource& source, uint32_t size);
  // Hands the input back: the source stands behind the bytes the 16-bit
  // look-ahead reader would have fetched after read_ahead_bits consumed bits
  // beyond those consumed here. Returns how many bytes of the member that is.
  // Throws DecodeError::truncated when those bytes lie beyond the end of a
  // truncated archive.
  uint32_t end(uint32_t read_ahead_bits = 0);
  // DecodeError::truncated when the bits consumed so far (plus read_ahead_bits)
  // reach past a truncated archive's end, else DecodeError::overrun when they
  // reach more than kReadAheadBytes past the member's end; checked before any
  // other failure, and on every refill past the member's end.
  void check_truncation(uint32_t read_ahead_bits = 0);

  // At least 56 valid bits whenever the view holds 8 bytes; else as many as exist
  // (zeros past the member's end).
  inline void refill() {
    if (end_ - next_ >= 8) {
      uint64_t w;
      __builtin_memcpy(&w, next_, 8);
      w = __builtin_bswap64(w);
      bits_ |= w >> count_;
      int bytes = (63 - count_) >> 3;
      next_ += bytes;
      loaded_bits_ += static_cast<uint64_t>(bytes) * 8;
      count_ |= 56;
    } else {
      refill_slow();
    }
  }
  // True when the branch-free refill can run (8 bytes in the view).
  bool roomy() const { return end_ - next_ >= 8; }

  inline uint32_t peek(int n) const { return static_cast<uint32_t>(bits_ >> (64 - n)); }
  inline uint64_t word() const { return bits_; }
  inline void drop(int n) {
    bits_ <<= n;
    count_ -= n;
  }
  inline int count() const { return count_; }
  // n from 0 to 16, with a refill when fewer bits are at hand.
  inline uint32_t take(int n) {
    if (n == 0) return 0;
    if (count_ < n) refill();
    uint32_t v = peek(n);
    drop(n);
    return v;
  }
  uint64_t consumed_bits() const { return loaded_bits_ - static_cast<uint64_t>(count_); }

 private:
  void refill_slow();
  bool open_view();

  ByteSource* source_ = nullptr;
  uint64_t bits_ = 0;          // next bit in bit 63
  int count_ = 0;              // valid bits
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t loaded_bits_ = 0;   // bits that entered the buffer, zero fill included
  uint32_t size_ = 0;          // the member's compressed size
  uint32_t left_ = 0;          // member bytes still in the input layer
  bool truncated_ = false;     // the archive ended inside the member
  uint32_t available_ = 0;     // then: member bytes that exist
};

}  // namespace kel
