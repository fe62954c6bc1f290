// Code lengths for a canonical Huffman code, limited in length and complete, as
// the ARJ decoders require.
#pragma once

#include <cstdint>
#include <vector>

namespace kel::pack {

// Lengths (0 for unused symbols) from the frequencies; at most max_length.
// With fewer than two used symbols the lengths are all 0 (the caller sends the
// one symbol in the special "count 0" form).
std::vector<uint8_t> huffman_lengths(const std::vector<uint32_t>& frequencies, int max_length);
// The canonical codes for the lengths, in the order the decoders assign them.
std::vector<uint16_t> canonical_codes(const std::vector<uint8_t>& lengths);

}  // namespace kel::pack
