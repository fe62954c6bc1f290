#include "huffman_lengths.h"

#include <algorithm>
#include <queue>

namespace kel::pack {

std::vector<uint8_t> huffman_lengths(const std::vector<uint32_t>& freq, int max_length) {
  size_t n = freq.size();
  std::vector<uint8_t> lengths(n, 0);
  std::vector<int> used;
  for (size_t s = 0; s < n; ++s)
    if (freq[s] != 0) used.push_back(static_cast<int>(s));
  if (used.size() < 2) return lengths;

  // The Huffman tree: leaves 0..n-1, inner nodes after them.
  std::vector<int> parent(2 * n, -1);
  using Item = std::pair<uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
  for (int s : used) heap.push({freq[static_cast<size_t>(s)], s});
  int next = static_cast<int>(n);
  while (heap.size() > 1) {
    Item a = heap.top();
    heap.pop();
    Item b = heap.top();
    heap.pop();
    parent[static_cast<size_t>(a.second)] = next;
    parent[static_cast<size_t>(b.second)] = next;
    heap.push({a.first + b.first, next++});
  }
  for (int s : used) {
    int depth = 0;
    for (int x = s; parent[static_cast<size_t>(x)] != -1; x = parent[static_cast<size_t>(x)]) ++depth;
    lengths[static_cast<size_t>(s)] = static_cast<uint8_t>(std::min(depth, max_length));
  }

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
  std::vector<int> by_rarity = used;
  std::stable_sort(by_rarity.begin(), by_rarity.end(),
                   [&](int a, int b) { return freq[static_cast<size_t>(a)] < freq[static_cast<size_t>(b)]; });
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
