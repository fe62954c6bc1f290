#include "encode/block_splitter.h"

#include <algorithm>

#include "encode/huffman_encoder.h"

namespace kel::pack {
namespace {

// Blocks start only at multiples of this many tokens: a finer choice gains little
// beside its header.
constexpr size_t kCell = 512;
// Split points tried in one range, at most.
constexpr size_t kTries = 15;

class Splitter {
 public:
  Splitter(const std::vector<Token>& tokens, size_t max_symbols) : max_cells_(std::max<size_t>(1, max_symbols / kCell)) {
    for (size_t i = 0; i < tokens.size(); i += kCell) {
      BlockCounts c;
      for (size_t k = i; k < std::min(tokens.size(), i + kCell); ++k) c.add(tokens[k]);
      cells_.push_back(c);
    }
  }

  std::vector<size_t> run() {
    std::vector<size_t> starts;
    if (!cells_.empty()) split(0, cells_.size(), bits(0, cells_.size()), starts);
    if (starts.empty()) starts.push_back(0);
    return starts;
  }

 private:
  BlockCounts counts(size_t a, size_t b) const {
    BlockCounts c;
    for (size_t i = a; i < b; ++i) c.add(cells_[i]);
    return c;
  }
  uint64_t bits(size_t a, size_t b) const {
    BlockCounts c = counts(a, b);
    return block_bits(c, block_code(c));
  }

  // Cells [a, b) cost whole bits; splits them where two blocks cost less, and
  // again within each part.
  void split(size_t a, size_t b, uint64_t whole, std::vector<size_t>& starts) {
    size_t best_at = 0;
    uint64_t best = UINT64_MAX, best_left = 0, best_right = 0;
    if (b - a >= 2) {
      size_t step = std::max<size_t>(1, (b - a) / (kTries + 1));
      for (size_t m = a + step; m < b; m += step) {
        uint64_t left = bits(a, m), right = bits(m, b);
        if (left + right < best) {
          best = left + right;
          best_at = m;
          best_left = left;
          best_right = right;
        }
      }
    }
    // A range past the block size limit is split even at a loss: in its middle,
    // unless some split gains.
    bool too_big = (b - a) > max_cells_;
    if (best_at != 0 && (best < whole || too_big)) {
      if (best >= whole) {
        best_at = a + (b - a) / 2;
        best_left = bits(a, best_at);
        best_right = bits(best_at, b);
      }
      split(a, best_at, best_left, starts);
      split(best_at, b, best_right, starts);
      return;
    }
    starts.push_back(a * kCell);
  }

  size_t max_cells_;
  std::vector<BlockCounts> cells_;
};

}  // namespace

std::vector<size_t> split_blocks(const std::vector<Token>& tokens, size_t max_symbols) {
  return Splitter(tokens, max_symbols).run();
}

}  // namespace kel::pack
