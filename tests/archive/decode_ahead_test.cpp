// Decoding ahead on other threads changes nothing but the speed: the same files,
// messages and results as decoding every member on the installer's own thread,
// for sound archives, reinstalls, damaged and cut archives, and members that copy
// from the bytes before their start.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/decode_ahead.h"
#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/member_decoding.h"
#include "console/screen.h"
#include "archive_support.h"
#include "arj_builder.h"
#include "encode/compressor.h"
#include "platform/drives.h"
#include "watchdog.h"

namespace kel {
namespace {

// Text-like bytes: words from a small vocabulary, so that every method packs them.
std::vector<uint8_t> sample(uint32_t seed, size_t n) {
  static const char* const kWords[] = {"alpha ", "beta ", "gamma\n", "delta ", "install ", "disk ", "A:\\", "42 "};
  std::vector<uint8_t> out;
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const char* w = kWords[(x >> 16) % 8];
    if ((x >> 8) % 7 == 0) out.push_back(static_cast<uint8_t>(x >> 24));  // some noise
    while (*w && out.size() < n) out.push_back(static_cast<uint8_t>(*w++));
  }
  return out;
}

ArjMember packed_member(const std::string& name, const std::vector<uint8_t>& data, uint8_t method) {
  ArjMember m;
  m.name = name;
  m.method = method;
  m.packed = pack::compress(data.data(), data.size(), method);
  m.original_size = static_cast<uint32_t>(data.size());
  m.crc = crc32_of(data);
  return m;
}

// Members of every kind: stored, methods 1 to 4, text, refused, a wrong CRC, and
// one large enough to come in several pieces.
std::vector<ArjMember> mixed_members() {
  std::vector<ArjMember> members;
  for (int i = 0; i < 90; ++i) {
    std::string name = "D" + std::to_string(i / 30) + "\\F" + std::to_string(i) + ".DAT";
    auto data = sample(static_cast<uint32_t>(i), 200 + static_cast<size_t>(i) * 397 % 30000);
    if (i % 6 == 0) {
      members.push_back(stored_member(name, data));
    } else {
      members.push_back(packed_member(name, data, static_cast<uint8_t>(1 + i % 4)));
      if (i % 6 == 5) members.back().file_type = 1;
    }
  }
  members[20].flags = 0x01;  // garbled: refused
  members[33].crc ^= 1;      // a CRC error, and on
  members.insert(members.begin() + 45, packed_member("BIG.DAT", sample(7, 3'500'000), 1));
  return members;
}

struct Outcome {
  int result = 0;
  int crc_errors = 0;
  std::string console;
  std::map<std::string, std::vector<uint8_t>> files;
};

class DecodeAheadTest : public ArchiveTest {
 protected:
  void TearDown() override {
    g_decode_ahead_threads = -1;
    ArchiveTest::TearDown();
  }

  // Extracts the archive passes times into a fresh C:\OUT\ with the threads.
  Outcome run(const std::vector<uint8_t>& archive, int threads, int passes = 1) {
    write_file(a("T.ARJ"), archive);
    std::filesystem::remove_all(c("OUT"));
    for (int i = 0; i < kRingSize; ++i) g_ring[i] = static_cast<uint8_t>(i * 13);
    g_decode_ahead_threads = threads;
    g_crc_errors = 0;
    console_->output.clear();
    g_screen.teletype_at_line_start = true;  // the cleared console has nothing on its line
    Outcome o;
    for (int p = 0; p < passes; ++p) o.result = o.result * 10 + process_archive("A:\\T.ARJ", 0, "C:\\OUT\\", nullptr);
    o.crc_errors = g_crc_errors;
    o.console = console_->output;
    o.files = tree_of(c("OUT"));
    return o;
  }

  void expect_same(const std::vector<uint8_t>& archive, const char* what, int passes = 1) {
    Outcome alone = run(archive, 0, passes);
    for (int threads : {1, 3}) {
      Outcome ahead = run(archive, threads, passes);
      EXPECT_EQ(ahead.result, alone.result) << what << ", " << threads << " threads";
      EXPECT_EQ(ahead.crc_errors, alone.crc_errors) << what << ", " << threads << " threads";
      EXPECT_EQ(ahead.console, alone.console) << what << ", " << threads << " threads";
      EXPECT_TRUE(ahead.files == alone.files) << what << ", " << threads << " threads";
    }
  }
};

TEST_F(DecodeAheadTest, SameFilesMessagesAndResults) {
  std::vector<uint8_t> sound = build_arj(mixed_members());
  expect_same(sound, "sound archive");
  expect_same(sound, "installed twice: the second time every file is skipped", 2);

  // Packed bytes damaged in a member in the middle.
  auto members = mixed_members();
  auto& hit = members[50].packed;
  for (size_t i = hit.size() / 3; i < hit.size() / 3 + 40 && i < hit.size(); ++i) hit[i] ^= 0x5A;
  expect_same(build_arj(members), "damaged member");

  // The archive ends inside a member.
  std::vector<uint8_t> cut(sound.begin(), sound.begin() + static_cast<long>(sound.size() * 2 / 3));
  expect_same(cut, "cut archive");

  Outcome o = run(sound, 1);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.crc_errors, 1);
  EXPECT_EQ(o.files.size(), 90u);  // 91 members, one refused
  EXPECT_EQ(o.files["BIG.DAT"], sample(7, 3'500'000));
}

// One literal, then a match that starts one byte back: before the member's start,
// where the ring holds what the member before it left.
std::vector<uint8_t> copy_from_before_start() {
  BitWriter w;
  auto constant_block = [&](uint16_t symbols, uint16_t char_symbol, uint16_t position_symbol) {
    w.put(symbols, 16);
    w.put(0, 5);
    w.put(0, 5);
    w.put(0, 9);
    w.put(char_symbol, 9);
    w.put(0, 5);
    w.put(position_symbol, 5);
  };
  constant_block(1, 509, 1);  // a match of 256 at distance 2: before the start
  constant_block(1, 'x', 0);
  return w.finish();
}

TEST_F(DecodeAheadTest, MemberCopyingFromBeforeItsStartTakesTheRingAsLeft) {
  // The first member fills the ring exactly; the second copies its last two bytes.
  std::vector<uint8_t> first = sample(3, kRingSize);
  ArjMember copying;
  copying.name = "COPY.DAT";
  copying.method = 1;
  copying.packed = copy_from_before_start();
  std::vector<uint8_t> expect;
  for (int i = 0; i < 256; ++i) expect.push_back(first[kRingSize - 2 + i % 2]);
  expect.push_back('x');
  copying.original_size = static_cast<uint32_t>(expect.size());
  copying.crc = crc32_of(expect);
  std::vector<uint8_t> archive = build_arj({packed_member("FIRST.DAT", first, 1), copying,
                                            packed_member("LAST.DAT", sample(4, 5000), 4)});
  expect_same(archive, "copy from before the start");
  Outcome o = run(archive, 1);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.crc_errors, 0);
  EXPECT_EQ(o.files["COPY.DAT"], expect);
  EXPECT_EQ(o.files["LAST.DAT"], sample(4, 5000));
}

// Many archives and thread counts through the threaded path, each compared with
// decoding alone. The large members are above the memory budget for decoded
// bytes, with members behind them that fill it while the installer still writes
// the first: every thread then waits for room, and only the installer's taking of
// the front member can free it. A hang stops the run by the watchdog.
TEST_F(DecodeAheadTest, StressManyArchivesAndThreadCounts) {
  Watchdog watchdog("decoding ahead");
  std::vector<ArjMember> small;
  for (int i = 0; i < 400; ++i)
    small.push_back(packed_member("S" + std::to_string(i) + ".DAT", sample(100 + static_cast<uint32_t>(i), 50 + static_cast<size_t>(i) * 37 % 3000),
                                  static_cast<uint8_t>(1 + i % 4)));
  std::vector<ArjMember> large;
  for (int i = 0; i < 3; ++i) {
    large.push_back(packed_member("L" + std::to_string(i) + ".DAT", sample(200 + static_cast<uint32_t>(i), 2'600'000 + static_cast<size_t>(i) * 300'000), static_cast<uint8_t>(1 + i)));
    for (int j = 0; j < 4; ++j)
      large.push_back(packed_member("M" + std::to_string(i) + std::to_string(j) + ".DAT",
                                    sample(300 + static_cast<uint32_t>(i * 4 + j), 700'000), static_cast<uint8_t>(1 + j % 4)));
  }
  for (int i = 0; i < 40; ++i) large.push_back(small[static_cast<size_t>(i)]);
  std::vector<uint8_t> large_archive = build_arj(large);
  auto damaged = large;
  for (size_t at : {size_t{2}, size_t{5}, size_t{11}}) {
    auto& hit = damaged[at].packed;
    for (size_t i = hit.size() / 2; i < hit.size() / 2 + 64; ++i) hit[i] ^= 0xA5;
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> archive;
  };
  std::vector<Case> cases = {
      {"many small members", build_arj(small)},
      {"large members above the budget", large_archive},
      {"damaged large members", build_arj(damaged)},
      {"cut in a large member", std::vector<uint8_t>(large_archive.begin(), large_archive.begin() + static_cast<long>(large_archive.size() / 3))},
      {"cut in the small members", std::vector<uint8_t>(large_archive.begin(), large_archive.end() - 20'000)},
  };
  for (const Case& c : cases) {
    watchdog.at(c.what);
    Outcome alone = run(c.archive, 0);
    for (int threads : {1, 2, 3, 4, 7}) {
      watchdog.at(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      Outcome ahead = run(c.archive, threads);
      EXPECT_EQ(ahead.result, alone.result) << c.what << ", " << threads << " threads";
      EXPECT_EQ(ahead.crc_errors, alone.crc_errors) << c.what << ", " << threads << " threads";
      EXPECT_EQ(ahead.console, alone.console) << c.what << ", " << threads << " threads";
      EXPECT_TRUE(ahead.files == alone.files) << c.what << ", " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace kel
