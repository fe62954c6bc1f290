// Every useful match at each position, for a parse that chooses by price: a
// binary tree over the window, ordered by the bytes that follow each position,
// hands back one match per length step, each at the nearest distance seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/match_finder.h"

namespace kel::pack {

struct Match {
  uint16_t length;    // 3 to 256
  uint16_t distance;  // the distance minus one
};

class MatchTree {
 public:
  // depth: tree nodes looked at per position, at most.
  MatchTree(const uint8_t* data, size_t size, int max_distance, int depth);

  // Positions must be visited in order, each exactly once: the position joins the
  // tree. Writes the matches at pos into out (longer ones later, at most
  // kMaxMatch - kMinMatch + 1) and gives their number.
  size_t find(size_t pos, Match* out);

 private:
  const uint8_t* data_;
  size_t size_;
  uint32_t max_distance_;
  int depth_;
  int hash_bits_;
  uint32_t slot_mask_;
  std::vector<uint32_t> head_;  // newest position of each 3-byte hash
  std::vector<uint32_t> sons_;  // per window slot: smaller and larger subtree
};

}  // namespace kel::pack
