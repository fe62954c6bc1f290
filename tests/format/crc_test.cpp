/*
 * Checks the table-driven CRC against the standard check value of "123456789" and against the
 * byte-at-a-time form for many lengths and start offsets. crc_update works on the global
 * g_running_crc, so each case sets that register first.
 */
#include "archive/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kel {
namespace {

TEST(Crc, KnownValueAndEveryLengthAndAlignmentAgreeWithTheTable) {
  make_crc_table();
  const char* check = "123456789";
  g_running_crc = 0xFFFFFFFFu;
  crc_update(reinterpret_cast<const uint8_t*>(check), 9);
  EXPECT_EQ(g_running_crc ^ 0xFFFFFFFFu, 0xCBF43926u);

  std::mt19937 rng(3);
  std::vector<uint8_t> data(5000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (size_t offset = 0; offset < 17; ++offset) {
    for (size_t n : {0, 1, 15, 63, 64, 65, 127, 128, 200, 1000, 4096, 4983}) {
      uint32_t start = static_cast<uint32_t>(rng());
      g_running_crc = start;
      crc_update(data.data() + offset, static_cast<uint32_t>(n));
      EXPECT_EQ(g_running_crc, crc_update_bytewise(start, data.data() + offset, n)) << offset << " " << n;
    }
  }
}

}  // namespace
}  // namespace kel
