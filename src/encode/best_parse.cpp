#include "encode/best_parse.h"

#include <algorithm>

#include "encode/block_splitter.h"
#include "encode/huffman_lengths.h"
#include "encode/method4_encoder.h"
#include "encode/optimal_parser.h"

namespace kel::pack {
namespace {

constexpr int kHuffmanWindow = 26624;
// Tree nodes looked at per position.
constexpr int kTreeDepth = 48;
// The data is parsed a stretch at a time: the candidates of one stretch are kept
// in memory; blocks never cross a stretch's end.
constexpr size_t kStretch = size_t{1} << 18;
// Parses of each block, each priced by the code lengths of the one before.
constexpr int kBlockPasses = 2;

// Distances reach no farther than the data is long.
void fill_distances(Prices& p, const std::array<uint32_t, kPositionSymbols>& slot_price, size_t size) {
  uint32_t n = static_cast<uint32_t>(std::min<size_t>(kHuffmanWindow, size));
  p.distance.resize(n);
  for (uint32_t d = 0; d < n; ++d) {
    int slot = position_slot(d);
    p.distance[d] = slot_price[static_cast<size_t>(slot)] + (slot > 1 ? static_cast<uint32_t>(slot - 1) : 0);
  }
}

// Prices from a block's code. A symbol the code leaves out would have to join
// it: it is priced a little above the code's longest.
Prices code_prices(const BlockCode& code, size_t size) {
  auto priced = [](const std::vector<uint8_t>& lengths, std::vector<uint32_t>& out) {
    uint32_t longest = 0;
    for (uint8_t l : lengths) longest = std::max<uint32_t>(longest, l);
    uint32_t missing = std::min<uint32_t>(kMaxCodeLength, longest + 2);
    out.resize(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s) out[s] = lengths[s] != 0 ? lengths[s] : missing;
  };
  std::vector<uint32_t> chars, slots;
  priced(code.char_lengths, chars);
  priced(code.position_lengths, slots);
  Prices p;
  for (size_t b = 0; b < 256; ++b) p.literal[b] = chars[b];
  for (size_t l = kMinMatch; l <= kMaxMatch; ++l) p.length[l] = chars[256 + l - kMinMatch];
  std::array<uint32_t, kPositionSymbols> slot{};
  for (size_t s = 0; s < slot.size(); ++s) slot[s] = slots[s];
  fill_distances(p, slot, size);
  return p;
}

BlockCounts count(const Token* t, size_t n) {
  BlockCounts c;
  for (size_t i = 0; i < n; ++i) c.add(t[i]);
  return c;
}

size_t bytes_of(const Token* t, size_t n) {
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) bytes += t[i].length == 0 ? 1 : t[i].length;
  return bytes;
}

}  // namespace

TokenPlan best_huffman_plan(const uint8_t* data, size_t size, size_t start) {
  TokenPlan plan;
  MatchTree tree(data, size, kHuffmanWindow, kTreeDepth);
  Candidates candidates;
  candidates.collect(tree, 0, start);  // the window joins the tree
  OptimalParser parser;
  std::vector<Token> rough, trial;
  for (size_t from = start; from < size; from += kStretch) {
    size_t to = std::min(size, from + kStretch);
    candidates.collect(tree, from, to);
    // A quick parse gives the stretch's first statistics and where its blocks
    // begin; then each block is parsed by price.
    rough.clear();
    longest_first_parse(data, from, to, candidates, rough);
    std::vector<size_t> starts = split_blocks(rough, kMaxBlockSymbols);
    starts.push_back(rough.size());
    size_t block_from = from;
    for (size_t b = 0; b + 1 < starts.size(); ++b) {
      const Token* t = rough.data() + starts[b];
      size_t n = starts[b + 1] - starts[b];
      size_t block_to = block_from + bytes_of(t, n);
      // Each pass prices the block by the code of the pass before; the cheapest
      // parse is kept.
      std::vector<Token> best(t, t + n);
      BlockCounts counts = count(t, n);
      BlockCode code = block_code(counts);
      uint64_t best_bits = block_bits(counts, code);
      for (int pass = 0; pass < kBlockPasses; ++pass) {
        trial.clear();
        parser.parse(data, block_from, block_to, candidates, code_prices(code, size), trial);
        counts = count(trial.data(), trial.size());
        code = block_code(counts);
        uint64_t bits = block_bits(counts, code);
        if (bits >= best_bits) break;
        best_bits = bits;
        best.swap(trial);
      }
      size_t first = plan.tokens.size();
      plan.tokens.insert(plan.tokens.end(), best.begin(), best.end());
      plan.add_blocks(first, plan.tokens.size());
      block_from = block_to;
    }
  }
  return plan;
}

TokenPlan best_method4_plan(const uint8_t* data, size_t size, size_t start) {
  TokenPlan plan;
  MatchTree tree(data, size, kMethod4MaxDistance, kTreeDepth);
  Candidates candidates;
  candidates.collect(tree, 0, start);  // the window joins the tree
  OptimalParser parser;
  Prices prices;
  prices.literal.fill(kMethod4LiteralBits);
  for (int l = kMinMatch; l <= kMaxMatch; ++l) prices.length[static_cast<size_t>(l)] = static_cast<uint32_t>(method4_length_bits(l));
  prices.distance.resize(kMethod4MaxDistance);
  for (uint32_t d = 0; d < static_cast<uint32_t>(kMethod4MaxDistance); ++d)
    prices.distance[d] = static_cast<uint32_t>(method4_position_bits(d));
  for (size_t from = start; from < size; from += kStretch) {
    size_t to = std::min(size, from + kStretch);
    candidates.collect(tree, from, to);
    parser.parse(data, from, to, candidates, prices, plan.tokens);
  }
  return plan;
}

}  // namespace kel::pack
