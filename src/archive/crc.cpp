/*
 * Builds the reflected CRC-32 lookup table and folds byte runs into one shared running CRC
 * register.
 */
#include "archive/crc.h"

namespace kel {

uint32_t g_crc_table[256];
// Starts at all ones; a member's check compares its stored CRC with this value's complement.
uint32_t g_running_crc = 0xFFFFFFFFu;

void make_crc_table() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    g_crc_table[i] = r;
  }
}

void crc_update(const uint8_t* data, uint32_t n) {
  uint32_t crc = g_running_crc;
  for (uint32_t i = 0; i < n; ++i) crc = g_crc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  g_running_crc = crc;
}

}  // namespace kel
