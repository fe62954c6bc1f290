#include "decode/fast_input.h"

namespace kel {

void FastInput::begin(ByteSource& source, uint32_t size) {
  source_ = &source;
  bits_ = 0;
  count_ = 0;
  loaded_bits_ = 0;
  size_ = size;
  left_ = size_;
  truncated_ = false;
  available_ = size_;
  next_ = end_ = nullptr;
  if (left_ > 0 && !open_view()) {
    truncated_ = true;
    available_ = 0;
  }
}

// Takes the member's next bytes from the source to read them directly.
bool FastInput::open_view() {
  const uint8_t* b = nullptr;
  const uint8_t* e = nullptr;
  if (!source_->next(b, e, left_)) return false;
  next_ = b;
  end_ = e;
  left_ -= static_cast<uint32_t>(e - b);
  return true;
}

void FastInput::refill_slow() {
  while (count_ <= 56) {
    if (next_ < end_) {
      bits_ |= static_cast<uint64_t>(*next_++) << (56 - count_);
    } else if (left_ > 0 && !truncated_) {
      if (!open_view()) {
        truncated_ = true;
        available_ = size_ - left_;
      }
      continue;
    }
    // Past the member's end (or the archive's): zero bits, as long as the
    // look-ahead reader would still be within its few bytes of slack.
    check_truncation();
    count_ += 8;
    loaded_bits_ += 8;
  }
}

void FastInput::check_truncation(uint32_t read_ahead_bits) {
  const uint64_t fetched = (consumed_bits() + read_ahead_bits + 16 + 7) / 8;
  uint64_t wanted = fetched < size_ ? fetched : size_;
  if (truncated_) {
    if (wanted > available_) throw DecodeFailure{DecodeError::truncated};
  } else {
    // Bytes the look-ahead reader would have fetched beyond those taken here:
    // they must exist (a couple at most).
    uint32_t handed = size_ - left_;  // bytes the source has handed out
    if (wanted > handed && !source_->has(static_cast<uint32_t>(wanted - handed)))
      throw DecodeFailure{DecodeError::truncated};
  }
  // That reader fails once it fetches more than its slack past the member.
  if (fetched > static_cast<uint64_t>(size_) + kReadAheadBytes) throw DecodeFailure{DecodeError::overrun};
}

uint32_t FastInput::end(uint32_t read_ahead_bits) {
  check_truncation(read_ahead_bits);
  uint64_t wanted = (consumed_bits() + read_ahead_bits + 16 + 7) / 8;
  uint32_t fetched = wanted < size_ ? static_cast<uint32_t>(wanted) : size_;
  uint32_t handed = size_ - left_;  // bytes the source has handed out
  if (fetched != handed) source_->move(static_cast<int32_t>(fetched) - static_cast<int32_t>(handed));
  return fetched;
}

}  // namespace kel
