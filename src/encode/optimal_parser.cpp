/*
 * Candidates::collect stores the matches of every position in one flat array with a prefix table,
 * so the tree is queried once per position and both parsers read the results afterwards.
 * longest_first_parse needs no prices and gives the first parse. OptimalParser::parse relaxes
 * costs forward over the positions with the given prices, then walks back along the cheapest
 * steps.
 */
#include "encode/optimal_parser.h"

#include <algorithm>

namespace kel::pack {

// first[k] to first[k + 1] bound the matches of position begin + k; the leading 0 makes this hold
// for k = 0.
void Candidates::collect(MatchTree& tree, size_t from, size_t to) {
  begin = from;
  end = to;
  first.assign(1, 0);
  first.reserve(to - from + 1);
  matches.clear();
  Match found[kMaxMatch];
  for (size_t pos = from; pos < to; ++pos) {
    size_t n = tree.find(pos, found);
    matches.insert(matches.end(), found, found + n);
    first.push_back(static_cast<uint32_t>(matches.size()));
  }
}

void longest_first_parse(const uint8_t* data, size_t from, size_t to, const Candidates& candidates,
                         std::vector<Token>& out) {
  for (size_t pos = from; pos < to;) {
    const size_t at = pos - candidates.begin;
    uint32_t first = candidates.first[at], last = candidates.first[at + 1];
    if (first != last) {
      // The last match of a position is read as its longest. Cut to the bytes left before to, it
      // becomes a literal when shorter than kMinMatch.
      const Match& m = candidates.matches[last - 1];
      size_t len = std::min<size_t>(m.length, to - pos);
      if (len >= kMinMatch) {
        out.push_back(Token{static_cast<uint16_t>(len), m.distance});
        pos += len;
        continue;
      }
    }
    out.push_back(Token{0, data[pos]});
    ++pos;
  }
}

void OptimalParser::parse(const uint8_t* data, size_t from, size_t to, const Candidates& candidates,
                          const Prices& prices, std::vector<Token>& out) {
  const size_t n = to - from;
  constexpr uint32_t kUnreached = 0xFFFFFFFFu;
  cost_.assign(n + 1, kUnreached);
  step_.resize(n + 1);
  cost_[0] = 0;
  size_t covered = 0;  // positions below this lie inside a match taken whole
  for (size_t i = 0; i < n; ++i) {
    if (i < covered) continue;
    const uint32_t here = cost_[i];
    const size_t pos = from + i;
    uint32_t c = here + prices.literal[data[pos]];
    if (c < cost_[i + 1]) {
      cost_[i + 1] = c;
      step_[i + 1] = Token{0, data[pos]};
    }
    const size_t at = pos - candidates.begin;
    const Match* m = candidates.matches.data() + candidates.first[at];
    const Match* m_end = candidates.matches.data() + candidates.first[at + 1];
    if (m == m_end) continue;
    const size_t room = n - i;
    const Match& longest = m_end[-1];
    // Taking the match whole sets covered, so the positions inside it are never expanded from.
    if (longest.length >= kTakeWhole && longest.length <= room) {
      size_t len = longest.length;
      c = here + prices.length[len] + prices.distance[longest.distance];
      if (c < cost_[i + len]) {
        cost_[i + len] = c;
        step_[i + len] = Token{static_cast<uint16_t>(len), longest.distance};
      }
      covered = i + len;
      continue;
    }
    // Matches are read in ascending length, and each prices only the lengths above the previous
    // one. With (4, distance 10) then (7, distance 300), lengths 3 to 4 use distance 10 and
    // lengths 5 to 7 use distance 300.
    size_t shorter = kMinMatch - 1;
    for (; m != m_end && shorter < room; ++m) {
      size_t len = std::min<size_t>(m->length, room);
      uint32_t base = here + prices.distance[m->distance];
      for (size_t l = shorter + 1; l <= len; ++l) {
        c = base + prices.length[l];
        if (c < cost_[i + l]) {
          cost_[i + l] = c;
          step_[i + l] = Token{static_cast<uint16_t>(l), m->distance};
        }
      }
      shorter = len;
    }
  }
  // Back from the end along the chosen steps.
  size_t first_new = out.size();
  // Walking back by each step's length from n ends exactly at 0. The tokens come out last first,
  // so they are reversed afterwards.
  for (size_t i = n; i > 0;) {
    const Token& t = step_[i];
    out.push_back(t);
    i -= t.length == 0 ? 1 : t.length;
  }
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first_new), out.end());
}

}  // namespace kel::pack
