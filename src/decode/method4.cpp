#include "decode/method4.h"

#include "decode/ring_moves.h"

namespace kel {
namespace {

constexpr int kMatchWithoutWrap = kRingSize - 256 - 1;  // no match from here on wraps or fills the ring

// Format notes: method 4 takes its bits through a 16-bit word of its own, topped
// up to 16 bits from the stream whenever a take needs more than it holds (a
// single bit when it is empty, a number of n bits when it holds fewer than n).
// When the stream fetches its bytes follows from these top-ups alone, so they
// happen here exactly then. A literal is a 0 bit and eight bits; a match a
// length (a prefix of up to seven 1 bits, closed by a 0 below seven, giving the
// width of the number behind it: 2^width - 1 + number, plus 2) and a position
// (a prefix of up to four 1 bits: width 9 + ones, 2^width - 512 + number, the
// distance minus one, so at most 15871).
class Method4Reader {
 public:
  explicit Method4Reader(ClearStream& s) : s_(s) {}

  // Decodes symbols into the ring from its position on: literals for at most
  // room bytes (the ring's room, within the member's left bytes), matches cut
  // to left. A match near the ring's end or the member's size goes through the
  // ring copy and ends the run. Returns the bytes put into the ring; none more
  // once the stream has failed.
  int run(int room, int32_t left) {
    StreamRegisters in(s_);
    in_ = &in;
    RingByte* const ring = s_.ring;
    RingByte* at = ring + s_.position;
    RingByte* const first = at;
    int32_t stop = kMatchWithoutWrap;  // no match wraps, fills the ring or is cut short before this
    if (left - 256 < stop - s_.position) stop = s_.position + (left - 256);
    RingByte* const end = ring + (stop > 0 ? stop : 0);
    RingByte* const fill = at + room;
    ok_ = true;
    while (at < fill) {
      if (count_ == 0) refill();
      if (!ok_) break;
      if ((word_ & 0x8000) == 0) {
        take(1);
        uint32_t literal = number(8);
        if (!ok_) break;
        *at++ = static_cast<uint8_t>(literal);
        continue;
      }
      int width = prefix(7);
      int length = static_cast<int>((1u << width) - 1 + number(width)) + 2;
      width = 9 + prefix(4);
      int position = static_cast<int>((1u << width) - 512 + number(width));
      if (!ok_) break;
      int to = static_cast<int>(at - ring);
      int from = to - position - 1;
      if (at >= end) {
        // Near an end: the careful copy, which wraps and sends a full ring out.
        int most = left - static_cast<int>(at - first);
        if (length > most) length = most;
        in.put_back(s_);
        s_.position = to;
        ring_copy(s_, from < 0 ? from + kRingSize : from, length);
        return static_cast<int>(at - first) + length;
      }
      if (from >= 0) {
        ring_forward(ring, to, from, length);
      } else {
        from += kRingSize;  // the source wraps; the destination neither wraps nor fills
        for (int k = 0; k < length; ++k) {
          at[k] = ring[from];
          if (++from == kRingSize) from = 0;
        }
      }
      at += length;
    }
    if (ok_) in.put_back(s_);
    int n = static_cast<int>(at - first);
    s_.position += n;
    return n;
  }

 private:
  // The word topped up to 16 bits from the stream (about every other symbol).
  __attribute__((noinline)) void refill() {
    word_ |= (in_->bits >> 16) >> count_;
    if (!in_->skip(s_, 16 - count_)) ok_ = false;
    count_ = 16;
  }
  void take(int n) {
    word_ = (word_ << n) & 0xFFFF;
    count_ -= n;
  }
  uint32_t number(int n) {
    if (count_ < n) refill();
    uint32_t value = word_ >> (16 - n);
    take(n);
    return value;
  }
  // A prefix of up to limit 1 bits: the word is topped up only when it runs dry
  // inside it (bits below its count are 0, so its leading ones are all valid).
  int prefix(int limit) {
    int ones = 0;
    for (;;) {
      if (count_ == 0) refill();
      int lead = __builtin_clz(~(word_ << 16));
      if (lead >= limit - ones) {
        take(limit - ones);
        return limit;
      }
      if (lead < count_) {
        take(lead + 1);
        return ones + lead;
      }
      ones += count_;  // all the word's bits are 1
      word_ = 0;
      count_ = 0;
    }
  }

  ClearStream& s_;
  StreamRegisters* in_ = nullptr;
  uint32_t word_ = 0;  // up to 16 of the next bits, the next in bit 15; 0 below them
  int count_ = 0;      // valid bits in the word
  bool ok_ = true;
};

}  // namespace

void decode_method4(ClearStream& s, int32_t original_size) {
  Method4Reader reader(s);
  int32_t done = 0;
  while (done < original_size) {
    int32_t left = original_size - done;
    int room = kRingSize - s.position;
    if (room > left) room = static_cast<int>(left);
    done += reader.run(room, left);
    if (failed(s)) return;
    if (s.position == kRingSize) ring_wrap(s);
  }
}

}  // namespace kel
