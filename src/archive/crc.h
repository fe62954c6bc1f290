// CRC-32 (ISO 3309, reflected, polynomial 0xEDB88320) with one running register
// shared by the header checks and the member check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kel {

extern uint32_t g_crc_table[256];
extern uint32_t g_running_crc;

void make_crc_table();
void crc_update(const uint8_t* data, uint32_t n);
// The register after data, from crc (any thread).
uint32_t crc_extend(uint32_t crc, const uint8_t* data, size_t n);
// The running-register update of the definition, one table step per byte
// (the fast paths are checked against it).
uint32_t crc_update_bytewise(uint32_t crc, const uint8_t* data, size_t n);
// True when stored equals the complement of the running CRC.
inline bool crc_matches(uint32_t stored) { return stored == (g_running_crc ^ 0xFFFFFFFFu); }

}  // namespace kel
