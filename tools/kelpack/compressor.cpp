/*
 * Maps methods 1 to 3 onto a shared Huffman block encoder and method 4 onto its own encoder. Each
 * method gets its own parse settings.
 */
#include "compressor.h"

#include "bit_writer.h"
#include "huffman_encoder.h"
#include "match_finder.h"
#include "method4_encoder.h"

namespace kel::pack {
namespace {

constexpr int kHuffmanMaxDistance = 26624;

// Method 1 looks hardest for matches, 3 least; 4 is the quick one.
ParseSettings settings_for(int method) {
  switch (method) {
    case 1: return {kHuffmanMaxDistance, 128, 256, true, 256};
    case 2: return {kHuffmanMaxDistance, 32, 64, true, 256};
    case 3: return {kHuffmanMaxDistance, 8, 32, false, 32};
    default: return {kMethod4MaxDistance, 4, 16, false, 8, true};
  }
}

}  // namespace

std::vector<uint8_t> compress(const uint8_t* data, size_t size, int method) {
  // Any method outside 1 to 4, 0 included, yields an empty result.
  if (method < 1 || method > 4) return {};
  std::vector<Token> tokens = parse(data, size, settings_for(method));
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 64);
  // `bits` writes into `out`, so `out` is only complete after `flush`.
  BitWriter bits(out);
  if (method == 4) encode_method4(tokens, bits);
  else encode_huffman_blocks(tokens, 16384, bits);
  bits.flush();
  return out;
}

}  // namespace kel::pack
