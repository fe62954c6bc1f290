#include "encode/huffman_lengths.h"

#include <algorithm>

namespace kel::pack {

std::vector<uint8_t> huffman_lengths(const std::vector<uint32_t>& freq, int max_length) {
  size_t n = freq.size();
  std::vector<uint8_t> lengths(n, 0);
  // The used symbols, rarest first (ties by symbol): keyed by frequency, then symbol.
  std::vector<uint64_t> leaves;
  for (size_t s = 0; s < n; ++s)
    if (freq[s] != 0) leaves.push_back((uint64_t{freq[s]} << 16) | s);
  if (leaves.size() < 2) return lengths;
  std::sort(leaves.begin(), leaves.end());
  std::vector<int> used(leaves.size());
  for (size_t i = 0; i < leaves.size(); ++i) used[i] = static_cast<int>(leaves[i] & 0xFFFF);

  // The Huffman tree from two queues: the sorted leaves, and the inner nodes,
  // which are made in order of weight. Each step joins the two lightest.
  const size_t m = leaves.size();
  std::vector<uint64_t> inner_weight(m - 1);
  std::vector<uint32_t> leaf_parent(m), inner_parent(m - 1);
  size_t next_leaf = 0, next_inner = 0;
  for (size_t made = 0; made + 1 < m; ++made) {
    uint64_t weight = 0;
    for (int side = 0; side < 2; ++side) {
      bool leaf = next_leaf < m && (next_inner >= made || (leaves[next_leaf] >> 16) <= inner_weight[next_inner]);
      if (leaf) {
        weight += leaves[next_leaf] >> 16;
        leaf_parent[next_leaf++] = static_cast<uint32_t>(made);
      } else {
        weight += inner_weight[next_inner];
        inner_parent[next_inner++] = static_cast<uint32_t>(made);
      }
    }
    inner_weight[made] = weight;
  }
  // Depths from the root (the last inner node) down.
  std::vector<int> inner_depth(m - 1, 0);
  for (size_t j = m - 1; j-- > 0;)
    if (j + 2 < m) inner_depth[j] = inner_depth[inner_parent[j]] + 1;
  for (size_t i = 0; i < m; ++i)
    lengths[static_cast<size_t>(used[i])] =
        static_cast<uint8_t>(std::min(inner_depth[leaf_parent[i]] + 1, max_length));
  bool cut = false;
  for (size_t i = 0; i < m; ++i) cut = cut || inner_depth[leaf_parent[i]] + 1 > max_length;
  if (!cut) return lengths;

  // Over-long codes were cut: lengthen the longest codes still below the limit
  // until the code fits, then shorten codes until it is complete again.
  const uint64_t full = 1ull << max_length;
  auto kraft = [&] {
    uint64_t sum = 0;
    for (int s : used) sum += 1ull << (max_length - lengths[static_cast<size_t>(s)]);
    return sum;
  };
  uint64_t sum = kraft();
  // Symbols ordered by frequency, rarest first: they take the longer codes.
  const std::vector<int>& by_rarity = used;
  while (sum > full) {
    // The longest code below the limit, rarest first.
    int pick = -1;
    for (int s : by_rarity)
      if (lengths[static_cast<size_t>(s)] < max_length &&
          (pick == -1 || lengths[static_cast<size_t>(s)] > lengths[static_cast<size_t>(pick)]))
        pick = s;
    if (pick == -1) break;
    sum -= 1ull << (max_length - lengths[static_cast<size_t>(pick)] - 1);
    ++lengths[static_cast<size_t>(pick)];
  }
  while (sum < full) {
    // The most frequent symbol whose code can be shortened without overfilling.
    bool changed = false;
    for (auto it = by_rarity.rbegin(); it != by_rarity.rend(); ++it) {
      uint8_t& len = lengths[static_cast<size_t>(*it)];
      if (len > 1 && sum + (1ull << (max_length - len)) <= full) {
        sum += 1ull << (max_length - len);
        --len;
        changed = true;
        break;
      }
    }
    if (!changed) break;
  }
  return lengths;
}

std::vector<uint16_t> canonical_codes(const std::vector<uint8_t>& lengths) {
  uint32_t count[18] = {};
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  uint32_t next[18] = {};
  uint32_t start = 0;
  for (int len = 1; len <= 16; ++len) {
    next[len] = start >> (16 - len);
    start += count[len] << (16 - len);
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = static_cast<uint16_t>(next[lengths[s]]++);
  return codes;
}

}  // namespace kel::pack
