// The encoders: the best parse keeps within what the decoders read (block sizes,
// code lengths, complete codes), packs no larger than the quick parse, and a
// packed beginning fills its budget and decodes to exactly the bytes it claims.
#include <gtest/gtest.h>

#include <random>

#include "encode/best_parse.h"
#include "encode/compressor.h"
#include "console_support.h"
#include "fuzz/differential.h"

namespace kel {
namespace {

// Text-like data: words and line ends, with a stretch of random letters that
// wants long blocks and one of a single byte repeated.
std::vector<uint8_t> sample(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"install ", "the ", "program ", "directory ", "KEL ", "\r\n", "disk ", "setup "};
  std::vector<uint8_t> d;
  while (d.size() < size) {
    size_t part = d.size() * 4 / size;
    if (part == 1) {
      d.push_back(static_cast<uint8_t>('a' + rng() % 16));
    } else if (part == 2 && d.size() % 5000 == 0) {
      d.insert(d.end(), 3000, 0);
    } else {
      const char* w = words[rng() % 8];
      d.insert(d.end(), w, w + std::strlen(w));
    }
  }
  d.resize(size);
  return d;
}

std::vector<uint8_t> decoded(const std::vector<uint8_t>& packed, int method, size_t original, bool fast) {
  auto r = differential::run(fast, static_cast<uint16_t>(method), packed, 0, static_cast<uint32_t>(packed.size()),
                             static_cast<uint32_t>(original));
  EXPECT_EQ(r.message, 0);
  return r.output;
}

TEST(Compressor, BestBlocksKeepTheDecodersLimits) {
  use_scripted_console();
  // Random letters alone would fill one block far past 65535 symbols.
  std::vector<uint8_t> data = sample(400000, 3);
  pack::TokenPlan plan = pack::best_huffman_plan(data.data(), data.size());
  size_t next = 0;
  for (const pack::PlannedBlock& b : plan.blocks) {
    EXPECT_EQ(b.first, next);
    EXPECT_GE(b.count, 1u);
    EXPECT_LE(b.count, 65535u);
    next = b.first + b.count;
    for (const auto* lengths : {&b.code.char_lengths, &b.code.position_lengths}) {
      uint32_t kraft = 0, used = 0;
      for (uint8_t l : *lengths) {
        EXPECT_LE(l, 16);
        if (l != 0) kraft += 1u << (16 - l), ++used;
      }
      // Complete, or the one-symbol form that takes no bits.
      EXPECT_TRUE(kraft == 65536u || used == 0) << kraft;
    }
  }
  EXPECT_EQ(next, plan.tokens.size());
  EXPECT_GT(plan.blocks.size(), 6u);
  std::vector<uint8_t> packed = pack::compress(data.data(), data.size(), 1, true);
  EXPECT_EQ(decoded(packed, 1, data.size(), false), data);
  EXPECT_EQ(decoded(packed, 1, data.size(), true), data);
}

TEST(Compressor, BestPacksNoLargerThanQuick) {
  use_scripted_console();
  for (size_t size : {1u, 3u, 600u, 26625u, 150000u}) {
    std::vector<uint8_t> data = sample(size, static_cast<uint32_t>(size));
    for (int method = 1; method <= 4; ++method) {
      std::vector<uint8_t> quick = pack::compress(data.data(), data.size(), method);
      std::vector<uint8_t> best = pack::compress(data.data(), data.size(), method, true);
      EXPECT_LE(best.size(), quick.size()) << method << "/" << size;
      EXPECT_EQ(decoded(best, method, size, false), data) << method << "/" << size;
    }
  }
}

TEST(Compressor, BestStretchReachesIntoTheWindowBeforeIt) {
  // Noise, then the same noise again: the second stretch is one long repeat of
  // the window before it, and nothing at all on its own.
  std::mt19937 rng(5);
  std::vector<uint8_t> data(12000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  data.insert(data.end(), data.begin(), data.end());
  for (bool method4 : {false, true}) {
    pack::TokenPlan plan = method4 ? pack::best_method4_plan(data.data(), data.size(), 12000)
                                   : pack::best_huffman_plan(data.data(), data.size(), 12000);
    size_t bytes = 0;
    for (const pack::Token& t : plan.tokens) bytes += t.length == 0 ? 1 : t.length;
    EXPECT_EQ(bytes, 12000u);
    EXPECT_LT(plan.tokens.size(), 200u) << method4;
  }
}

TEST(Compressor, PrefixFillsItsBudgetAndDecodes) {
  use_scripted_console();
  std::vector<uint8_t> data = sample(120000, 9);
  struct Case {
    int method;
    bool best;
    size_t budget;
  };
  const Case cases[] = {{1, false, 3000}, {1, true, 3000}, {1, true, 20000}, {3, false, 700},
                        {4, false, 3000}, {4, true, 20000}, {1, true, 2}};
  for (const Case& c : cases) {
    pack::PackedPrefix p = pack::compress_prefix(data.data(), data.size(), c.method, c.best, c.budget);
    std::string what = std::to_string(c.method) + (c.best ? " best " : " ") + std::to_string(c.budget);
    EXPECT_LE(p.bytes.size(), c.budget) << what;
    EXPECT_LT(p.consumed, data.size()) << what;
    if (c.budget < 10) {
      EXPECT_EQ(p.consumed, 0u) << what;  // not even a block header fits
      continue;
    }
    // Within a token or two of the budget.
    EXPECT_GE(p.bytes.size() + 8, c.budget) << what;
    std::vector<uint8_t> prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(p.consumed));
    EXPECT_EQ(decoded(p.bytes, c.method, p.consumed, false), prefix) << what;
  }
}

}  // namespace
}  // namespace kel
