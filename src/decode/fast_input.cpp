#include "decode/fast_input.h"

#include "archive/headers.h"
#include "archive/input.h"
#include "shell/recovery.h"

namespace kel {

void FastInput::begin() {
  bits_ = 0;
  count_ = 0;
  loaded_bits_ = 0;
  size_ = g_member.compressed_left;
  left_ = size_;
  truncated_ = false;
  available_ = size_;
  next_ = end_ = g_command_buffer;
  open_view();
}

// Marks the buffered bytes of the member as taken and reads from them directly.
void FastInput::open_view() {
  uint32_t n = g_input.buffered_count > 0 ? static_cast<uint32_t>(g_input.buffered_count) : 0;
  if (n > left_) n = left_;
  next_ = g_command_buffer + g_input.read_offset;
  end_ = next_ + n;
  g_input.read_offset += static_cast<int>(n);
  g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - static_cast<int16_t>(n));
  left_ -= n;
}

void FastInput::refill_slow() {
  while (count_ <= 56) {
    if (next_ < end_) {
      bits_ |= static_cast<uint64_t>(*next_++) << (56 - count_);
    } else if (left_ > 0 && !truncated_) {
      if (ensure_input(1) != 0) {
        truncated_ = true;
        available_ = size_ - left_;
      } else {
        open_view();
      }
      continue;
    }
    // Past the member's end (or the archive's): zero bits.
    count_ += 8;
    loaded_bits_ += 8;
  }
}

void FastInput::check_truncation(uint32_t read_ahead_bits) {
  uint64_t wanted = (consumed_bits() + read_ahead_bits + 16 + 7) / 8;
  if (wanted > size_) wanted = size_;
  if (truncated_) {
    if (wanted > available_) fatal_message(103);
    return;
  }
  // Bytes the look-ahead reader would have fetched beyond those taken here: they
  // must exist (a couple at most).
  uint32_t taken = size_ - left_;
  if (wanted > taken && ensure_input(static_cast<int16_t>(wanted - taken)) != 0) fatal_message(103);
}

void FastInput::end(uint32_t read_ahead_bits) {
  check_truncation(read_ahead_bits);
  uint64_t wanted = (consumed_bits() + read_ahead_bits + 16 + 7) / 8;
  uint32_t fetched = wanted < size_ ? static_cast<uint32_t>(wanted) : size_;
  uint32_t taken = size_ - left_;
  if (fetched != taken) archive_seek(static_cast<int32_t>(fetched) - static_cast<int32_t>(taken), Origin::current);
  g_member.compressed_left = size_ - fetched;
}

}  // namespace kel
