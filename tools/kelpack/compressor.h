// The compressors of ARJ methods 1 to 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::pack {

// best: choose every match by its price in bits (slower, smaller); otherwise a
// quick greedy parse.
std::vector<uint8_t> compress(const uint8_t* data, size_t size, int method, bool best = false);

struct PackedPrefix {
  std::vector<uint8_t> bytes;
  size_t consumed = 0;  // how much of the data they hold
};

// Packs the longest beginning of data whose packed form takes at most budget
// bytes (a volume's room). consumed is 0 when not even one token fits, or the
// method cannot be produced.
PackedPrefix compress_prefix(const uint8_t* data, size_t size, int method, bool best, size_t budget);

}  // namespace kel::pack
