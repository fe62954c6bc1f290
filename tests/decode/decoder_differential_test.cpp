// The fast decoders give what the clear ones give: on real streams of every
// method, on hand-made edge streams, and on damaged and truncated variants.
#include <gtest/gtest.h>

#include <random>

#include "arj_builder.h"
#include "encode/compressor.h"
#include "console_support.h"
#include "fuzz/differential.h"

namespace kel {
namespace {

struct Stream {
  std::string name;
  uint16_t method;
  std::vector<uint8_t> packed;
  uint32_t original;
};

std::vector<Stream> streams() {
  std::vector<Stream> out;
  std::mt19937 rng(99);
  for (int method = 1; method <= 4; ++method) {
    for (size_t size : {0u, 1u, 100u, 26624u, 26625u, 60000u, 200000u}) {
      std::vector<uint8_t> data(size);
      // Runs of 700 bytes alternate between a repeated 14-character text and random bytes (bytes 0
      // to 699 text, 700 to 1399 random), so each stream holds both matches and literals.
      for (size_t i = 0; i < size; ++i)
        data[i] = (i / 700) % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("kel installer "[i % 14]);
      for (bool best : {false, true}) {
        if (best && method != 1 && method != 4) continue;  // methods 1 to 3 share the best parse
        std::vector<uint8_t> packed = pack::compress(data.data(), data.size(), method, best);
        // Methods 1 to 3 are handed to the decoders as method 1 and method 4 as 4, so names like
        // "m2/100" and "m4 best/100" tell the streams apart.
        out.push_back({"m" + std::to_string(method) + (best ? " best/" : "/") + std::to_string(size),
                       static_cast<uint16_t>(method > 3 ? 4 : 1), packed, static_cast<uint32_t>(size)});
      }
    }
  }
  // A block of 65536 symbols (its longer original size below runs on past the
  // member's bytes: damaged for both).
  BitWriter w;
  // Block size 0, ten zero bits for the code-length code, a literal count of 0 with 'A' as the
  // only literal, and ten zero bits for the position code.
  w.put(0, 16);
  w.put(0, 10);
  w.put(0, 9);
  w.put('A', 9);
  w.put(0, 10);
  out.push_back({"block of 65536", 1, w.finish(), 65536});
  return out;
}

TEST(DecoderDifferential, FastAgreesWithClearOnValidDamagedAndTruncatedStreams) {
  use_scripted_console();
  std::mt19937 rng(5);
  int cases = 0;
  for (const Stream& s : streams()) {
    std::vector<uint8_t> file = s.packed;
    // Bytes that stand behind the member as the next header does, so a decoder that reads past the
    // packed size meets them.
    std::vector<uint8_t> next_header = {0x60, 0xEA, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    file.insert(file.end(), next_header.begin(), next_header.end());
    uint32_t csize = static_cast<uint32_t>(s.packed.size());
    // Runs the clear and the fast decoder on the same bytes from offset 0, fails the test if they
    // disagree, and returns the clear result.
    auto check = [&](const std::vector<uint8_t>& bytes, uint32_t size, uint32_t original, const std::string& what) {
      auto clear = differential::run(false, s.method, bytes, 0, size, original);
      auto fast = differential::run(true, s.method, bytes, 0, size, original);
      std::string why;
      EXPECT_TRUE(differential::agree(clear, fast, &why)) << s.name << " " << what << ": " << why;
      ++cases;
      return clear;
    };
    auto clear = check(file, csize, s.original, "valid");
    EXPECT_EQ(clear.message, 0) << s.name;
    EXPECT_EQ(clear.position, static_cast<int32_t>(csize)) << s.name;  // the next header is next
    EXPECT_EQ(clear.compressed_left, 0u) << s.name;
    check(file, csize, s.original + 1000, "longer original size");
    check(file, csize, s.original / 2, "shorter original size");
    if (csize > 4) check(file, csize - 3, s.original, "member ends early");
    for (int k = 0; k < 6 && csize > 0; ++k) {
      std::vector<uint8_t> damaged = file;
      // The flipped bit lies only in the packed bytes (an index below csize), never in the header
      // bytes behind them.
      damaged[rng() % csize] ^= static_cast<uint8_t>(1u << (rng() % 8));
      check(damaged, csize, s.original, "flipped bit");
    }
    // Each cut leaves fewer bytes than the packed size claims, so the file ends inside the member;
    // for an empty stream all three cuts are 0.
    for (uint32_t cut : {csize / 3, csize / 2, csize > 2 ? csize - 2 : 0u}) {
      std::vector<uint8_t> truncated(file.begin(), file.begin() + cut);
      check(truncated, csize, s.original, "truncated at " + std::to_string(cut));
    }
  }
  // 43 streams each get at least six checks (valid, two original sizes, three cuts), so at least
  // 258 cases run.
  EXPECT_GT(cases, 100);
}

}  // namespace
}  // namespace kel
