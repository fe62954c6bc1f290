#include "encode/match_tree.h"

#include <algorithm>
#include <cstring>

#include "encode/match_length.h"

namespace kel::pack {
namespace {

constexpr int kLargestHashBits = 16;
constexpr uint32_t kLargestSlots = 32768;  // a power of two above the largest distance
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Small files get small tables: clearing them would cost more than the search.
int bits_for(size_t size, int largest) {
  int bits = 8;
  while (bits < largest && (size_t{1} << bits) < size) ++bits;
  return bits;
}

}  // namespace

MatchTree::MatchTree(const uint8_t* data, size_t size, int max_distance, int depth)
    : data_(data),
      size_(size),
      max_distance_(static_cast<uint32_t>(max_distance)),
      depth_(depth),
      hash_bits_(bits_for(size, kLargestHashBits)),
      slot_mask_((uint32_t{1} << bits_for(size, 15)) - 1),
      head_(size_t{1} << hash_bits_, kNone),
      sons_(2 * (size_t{slot_mask_} + 1), kNone) {
  static_assert(kLargestSlots == 1u << 15);
}

// The tree keeps, below each node, only older positions: a new position becomes
// the root of its hash's tree, and the old tree is split around it by comparing
// the bytes that follow. Positions farther than the largest distance are cut off
// where they are met; as the window slots outnumber the distances (or the
// positions, in a small file), a slot is never read after it has been reused.
size_t MatchTree::find(size_t pos, Match* out) {
  uint32_t* smaller = &sons_[2 * (pos & slot_mask_)];
  uint32_t* larger = smaller + 1;
  if (pos + kMinMatch > size_) {
    *smaller = *larger = kNone;
    return 0;
  }
  const size_t limit = std::min<size_t>(kMaxMatch, size_ - pos);
  const uint8_t* here = data_ + pos;
  uint32_t& head = head_[hash3(here, hash_bits_)];
  uint32_t candidate = head;
  head = static_cast<uint32_t>(pos);
  size_t smaller_len = 0, larger_len = 0;  // bytes known to agree on each side
  size_t best = kMinMatch - 1;
  size_t found = 0;
  for (int depth = depth_;; --depth) {
    if (candidate == kNone || depth == 0 || pos - candidate > max_distance_) {
      *smaller = *larger = kNone;
      break;
    }
    uint32_t* pair = &sons_[2 * (candidate & slot_mask_)];
    const uint8_t* there = data_ + candidate;
    size_t n = match_length(here, there, std::min(smaller_len, larger_len), limit);
    if (n > best) {
      best = n;
      out[found++] = Match{static_cast<uint16_t>(n), static_cast<uint16_t>(pos - candidate - 1)};
      if (n == limit) {
        // Equal as far as can be compared: the candidate's subtrees become ours.
        *smaller = pair[0];
        *larger = pair[1];
        break;
      }
    }
    if (n < limit && there[n] < here[n]) {
      *smaller = candidate;
      smaller = &pair[1];
      candidate = *smaller;
      smaller_len = n;
    } else {
      *larger = candidate;
      larger = &pair[0];
      candidate = *larger;
      larger_len = n;
    }
  }
  return found;
}

}  // namespace kel::pack
