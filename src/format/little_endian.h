// Little-endian numbers in byte buffers, as every DOS and ARJ structure stores them.
#pragma once

#include <stdint.h>

namespace kel {

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void put_le16(uint8_t* p, uint32_t x) {
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
}
inline void put_le32(uint8_t* p, uint32_t x) {
  put_le16(p, x & 0xFFFF);
  put_le16(p + 2, x >> 16);
}

}  // namespace kel
