// LZ77 over the ARJ window: hash chains find the longest earlier match of 3 to
// 256 bytes within the largest distance the method allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::pack {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;

struct Token {
  uint16_t length;    // 0: a literal
  uint16_t value;     // the literal byte, or the match distance minus one
};

struct ParseSettings {
  int max_distance;   // farthest match
  int chain_depth;    // candidates looked at per position
  int nice_length;    // a match this long ends the search
  bool lazy;          // look one byte ahead before taking a match
  size_t max_insert = 256;  // longer matches index only their first position
  bool skip_misses = false;  // step faster through data without matches
};

// Turns data[start, size) into literals and matches; the bytes before start are
// history that matches may reach back into (a file packed a stretch at a time).
std::vector<Token> parse(const uint8_t* data, size_t size, const ParseSettings& settings, size_t start = 0);

}  // namespace kel::pack
