#include "encode/match_finder.h"

#include <algorithm>
#include <cstring>

#include "encode/match_length.h"

namespace kel::pack {
namespace {

constexpr int kHashBits = 16;
constexpr uint32_t kHashSize = 1u << kHashBits;
constexpr uint32_t kWindowSize = 32768;  // a power of two above the largest distance
constexpr uint32_t kWindowMask = kWindowSize - 1;
constexpr int32_t kNone = -1;

class Chains {
 public:
  Chains(const uint8_t* data, size_t size, const ParseSettings& s)
      : data_(data), size_(size), s_(s), head_(kHashSize, kNone), prev_(kWindowSize, kNone) {}

  void insert(size_t pos) {
    if (pos + kMinMatch > size_) return;
    uint32_t h = hash3(data_ + pos, kHashBits);
    prev_[pos & kWindowMask] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
  }

  // The longest match at pos (length 0 when none of at least 3 bytes).
  Token longest(size_t pos, int depth) const {
    Token best{0, 0};
    if (pos + kMinMatch > size_) return best;
    size_t limit = std::min<size_t>(kMaxMatch, size_ - pos);
    const uint8_t* here = data_ + pos;
    int32_t candidate = head_[hash3(here, kHashBits)];
    int best_length = kMinMatch - 1;
    while (candidate != kNone && depth-- > 0) {
      size_t distance = pos - static_cast<size_t>(candidate);
      if (distance > static_cast<size_t>(s_.max_distance)) break;
      const uint8_t* there = data_ + candidate;
      if (there[best_length] == here[best_length] && there[0] == here[0] && there[1] == here[1]) {
        size_t n = match_length(here, there, 0, limit);
        if (static_cast<int>(n) > best_length) {
          best_length = static_cast<int>(n);
          best = Token{static_cast<uint16_t>(n), static_cast<uint16_t>(distance - 1)};
          if (best_length >= s_.nice_length || n == limit) break;
        }
      }
      int32_t next = prev_[static_cast<size_t>(candidate) & kWindowMask];
      if (next >= candidate) break;  // the slot was reused by a newer position
      candidate = next;
    }
    return best;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  ParseSettings s_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
};

}  // namespace

std::vector<Token> parse(const uint8_t* data, size_t size, const ParseSettings& s, size_t start) {
  std::vector<Token> tokens;
  start = std::min(start, size);
  tokens.reserve((size - start) / 3 + 16);
  Chains chains(data, size, s);
  // Only the history a match can reach is indexed.
  for (size_t k = start - std::min<size_t>(start, static_cast<size_t>(s.max_distance)); k < start; ++k) chains.insert(k);
  size_t pos = start;
  size_t misses = 0;  // literals in a row
  while (pos < size) {
    Token match = chains.longest(pos, s.chain_depth);
    if (match.length >= kMinMatch && s.lazy && match.length < s.nice_length && pos + 1 < size) {
      chains.insert(pos);
      Token next = chains.longest(pos + 1, s.chain_depth / 2 + 1);
      if (next.length > match.length) {
        tokens.push_back(Token{0, data[pos]});
        ++pos;
        // The next position's match is taken up at the loop's top again.
        continue;
      }
      tokens.push_back(match);
      for (size_t k = 1; k < match.length; ++k) chains.insert(pos + k);
      pos += match.length;
      misses = 0;
      continue;
    }
    if (match.length >= kMinMatch) {
      tokens.push_back(match);
      // Quick settings index only the start of a long match.
      size_t indexed = match.length <= s.max_insert ? match.length : 1;
      for (size_t k = 0; k < indexed; ++k) chains.insert(pos + k);
      pos += match.length;
    } else {
      tokens.push_back(Token{0, data[pos]});
      chains.insert(pos);
      ++pos;
      // Quick settings step over data that keeps finding nothing: after a long
      // run of literals, some positions are emitted without a search.
      if (s.skip_misses && ++misses > 64) {
        size_t skip = std::min<size_t>((misses - 64) >> 5, 16);
        for (size_t k = 0; k < skip && pos < size; ++k, ++pos) tokens.push_back(Token{0, data[pos]});
      }
      continue;
    }
    misses = 0;
  }
  return tokens;
}

}  // namespace kel::pack
