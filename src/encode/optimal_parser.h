// The cheapest parse of a stretch of data, for given prices of literals, match
// lengths and distances: a shortest path over the positions, each step a literal
// or one of the matches the tree found there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/match_finder.h"
#include "encode/match_tree.h"

namespace kel::pack {

// Prices in bits.
struct Prices {
  std::array<uint32_t, 256> literal{};
  std::array<uint32_t, kMaxMatch + 1> length{};  // by match length, 3 to 256
  std::vector<uint32_t> distance;                // by distance minus one
};

// The matches of every position in [begin, end).
struct Candidates {
  size_t begin = 0, end = 0;
  std::vector<uint32_t> first;  // per position, where its matches start; one more at the end
  std::vector<Match> matches;

  // Finds and keeps the matches of [from, to): the tree must have been given
  // every position before from.
  void collect(MatchTree& tree, size_t from, size_t to);
};

// A quick parse that takes the longest candidate wherever there is one: no
// prices are needed, so it gives the first statistics.
void longest_first_parse(const uint8_t* data, size_t from, size_t to, const Candidates& candidates,
                         std::vector<Token>& out);

class OptimalParser {
 public:
  // A match at least this long is taken whole, without weighing its shorter
  // forms or the positions it covers: long repeats cost little either way.
  static constexpr int kTakeWhole = 192;

  // Appends the cheapest tokens for data[from, to) (within the candidates'
  // range) to out.
  void parse(const uint8_t* data, size_t from, size_t to, const Candidates& candidates, const Prices& prices,
             std::vector<Token>& out);

 private:
  std::vector<uint32_t> cost_;
  std::vector<Token> step_;  // the token that reaches each position at its cost
};

}  // namespace kel::pack
