/*
 * Writes a planned token stream, either whole or cut to a bit budget. For method 4 the token costs
 * come from the method-4 encoder; for the block methods they come from each block's code, and a
 * cut block's header is counted before any of its tokens. add_blocks splits long stretches into
 * near-equal blocks and counts each one before building its code.
 */
#include "encode/token_plan.h"

#include <algorithm>

#include "encode/method4_encoder.h"

namespace kel::pack {
namespace {

size_t bytes_of(const Token* t, size_t n) {
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) bytes += t[i].length == 0 ? 1 : t[i].length;
  return bytes;
}

uint32_t token_bits(const Token& t, const BlockCode& code) {
  uint32_t bits = code.char_lengths[static_cast<size_t>(char_symbol(t))];
  if (t.length != 0) {
    int slot = position_slot(t.value);
    // A match also pays its position code and, when the slot is above 1, slot - 1 extra bits: slot
    // 5 costs its code length plus 4.
    bits += code.position_lengths[static_cast<size_t>(slot)] + (slot > 1 ? static_cast<uint32_t>(slot - 1) : 0);
  }
  return bits;
}

}  // namespace

void TokenPlan::add_blocks(size_t first, size_t end) {
  size_t pieces = (end - first + kMaxBlockSymbols - 1) / kMaxBlockSymbols;
  for (size_t p = 0; p < pieces; ++p) {
    PlannedBlock b;
    // Boundaries are spread by first + total * p / pieces, so block sizes differ by at most one.
    b.first = first + (end - first) * p / pieces;
    b.count = first + (end - first) * (p + 1) / pieces - b.first;
    for (size_t i = 0; i < b.count; ++i) b.counts.add(tokens[b.first + i]);
    b.code = block_code(b.counts);
    blocks.push_back(std::move(b));
  }
}

size_t write_plan(const TokenPlan& plan, bool method4, uint64_t budget_bits, BitWriter& out) {
  uint64_t used = 0;
  if (method4) {
    if (budget_bits == UINT64_MAX) {
      encode_method4(plan.tokens.data(), plan.tokens.size(), out);
      return bytes_of(plan.tokens.data(), plan.tokens.size());
    }
    size_t n = 0;
    for (; n < plan.tokens.size(); ++n) {
      uint64_t bits = static_cast<uint64_t>(method4_token_bits(plan.tokens[n]));
      if (used + bits > budget_bits) break;
      used += bits;
    }
    encode_method4(plan.tokens.data(), n, out);
    return bytes_of(plan.tokens.data(), n);
  }
  size_t bytes = 0;
  for (const PlannedBlock& b : plan.blocks) {
    const Token* t = plan.tokens.data() + b.first;
    uint64_t bits = block_bits(b.counts, b.code);
    size_t n = b.count;
    if (used + bits > budget_bits) {
      // The last block, cut short: its code stays, only its count shrinks.
      n = 0;
      uint64_t u = used + b.code.header_bits;
      // Tokens of the cut block are added while they fit behind its header; if none fits, the
      // output ends.
      for (; n < b.count && u + token_bits(t[n], b.code) <= budget_bits; ++n) u += token_bits(t[n], b.code);
    }
    if (n == 0) break;
    write_block(t, n, b.code, b.counts, out);
    used += bits;
    bytes += bytes_of(t, n);
    if (n < b.count) break;
  }
  return bytes;
}

}  // namespace kel::pack
