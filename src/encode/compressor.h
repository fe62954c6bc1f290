// The compressors of ARJ methods 1 to 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/bit_writer.h"

namespace kel::pack {

// best: choose every match by its price in bits (slower, smaller); otherwise a
// quick greedy parse.
std::vector<uint8_t> compress(const uint8_t* data, size_t size, int method, bool best = false);

// Packs data[history, size) onto bits, its matches reaching back into the
// history before it, with either parse.
// The bits continue the stream of the stretches before: a large file is packed
// a stretch at a time into one member. Stops before the first token that would
// take more than budget_bits (a volume's room left); gives how many bytes of the
// stretch were packed. Its whole bytes have reached the sink on return; the
// last bits stay pending in bits.
size_t compress_stretch(const uint8_t* data, size_t history, size_t size, int method, bool best,
                        uint64_t budget_bits, BitWriter& bits);

struct PackedPrefix {
  std::vector<uint8_t> bytes;
  size_t consumed = 0;  // how much of the data they hold
};

// Packs the longest beginning of data whose packed form takes at most budget
// bytes (a volume's room). consumed is 0 when not even one token fits, or the
// method cannot be produced.
PackedPrefix compress_prefix(const uint8_t* data, size_t size, int method, bool best, size_t budget);

}  // namespace kel::pack
