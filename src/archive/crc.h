// The running CRC register of the open archive, shared by the header checks and
// the member check.
#pragma once

#include <cstdint>

#include "format/crc32.h"

namespace kel {

extern uint32_t g_running_crc;

inline void crc_update(const uint8_t* data, uint32_t n) { g_running_crc = crc_extend(g_running_crc, data, n); }
// True when stored equals the complement of the running CRC.
inline bool crc_matches(uint32_t stored) { return stored == (g_running_crc ^ 0xFFFFFFFFu); }

}  // namespace kel
