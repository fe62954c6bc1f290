#include "encode/compressor.h"

#include <algorithm>

#include "encode/best_parse.h"
#include "encode/bit_writer.h"
#include "encode/match_finder.h"
#include "encode/method4_encoder.h"
#include "encode/token_plan.h"

namespace kel::pack {
namespace {

constexpr int kHuffmanMaxDistance = 26624;
constexpr size_t kQuickBlockSymbols = 16384;

// Method 1 looks hardest for matches, 3 least; 4 is the quick one.
ParseSettings settings_for(int method) {
  switch (method) {
    case 1: return {kHuffmanMaxDistance, 128, 256, true, 256};
    case 2: return {kHuffmanMaxDistance, 32, 64, true, 256};
    case 3: return {kHuffmanMaxDistance, 8, 32, false, 32};
    default: return {kMethod4MaxDistance, 4, 16, false, 8, true};
  }
}

// Methods 1 to 3 differ only in how hard the quick parse looks; the best parse
// is the same for all three.
TokenPlan plan_for(const uint8_t* data, size_t size, int method, bool best, size_t start = 0) {
  if (best)
    return method == 4 ? best_method4_plan(data, size, start) : best_huffman_plan(data, size, start);
  TokenPlan plan;
  plan.tokens = parse(data, size, settings_for(method), start);
  if (method != 4) {
    for (size_t i = 0; i < plan.tokens.size(); i += kQuickBlockSymbols)
      plan.add_blocks(i, std::min(plan.tokens.size(), i + kQuickBlockSymbols));
  }
  return plan;
}

}  // namespace

PackedPrefix compress_prefix(const uint8_t* data, size_t size, int method, bool best, size_t budget) {
  PackedPrefix out;
  if (method < 1 || method > 4) return out;
  uint64_t budget_bits = budget > UINT64_MAX / 8 ? UINT64_MAX : uint64_t{budget} * 8;
  // Only so much of the data is packed as can plausibly fit: a volume's room is
  // filled without packing the whole rest of a large file each time. When all of
  // it fits, a stretch as much larger as the packing ratio seen so far is tried.
  size_t window = budget >= size / 2 ? size : budget * 2 + 65536;
  for (;;) {
    window = std::min(window, size);
    TokenPlan plan = plan_for(data, window, method, best);
    out.bytes.clear();
    out.bytes.reserve(std::min(budget, window / 2 + 64));
    BitWriter bits(out.bytes);
    out.consumed = write_plan(plan, method == 4, budget_bits, bits);
    bits.flush();
    if (out.consumed < window || window == size) return out;
    size_t ratio = window / std::max<size_t>(1, out.bytes.size()) + 1;
    window = std::max(window * 2, budget / 4 * 5 * ratio + 65536);
  }
}

size_t compress_stretch(const uint8_t* data, size_t history, size_t size, int method, bool best,
                        uint64_t budget_bits, BitWriter& bits) {
  if (method < 1 || method > 4 || history >= size) return 0;
  size_t took = write_plan(plan_for(data, size, method, best, history), method == 4, budget_bits, bits);
  bits.drain();
  return took;
}

std::vector<uint8_t> compress(const uint8_t* data, size_t size, int method, bool best) {
  return compress_prefix(data, size, method, best, SIZE_MAX).bytes;
}

}  // namespace kel::pack
