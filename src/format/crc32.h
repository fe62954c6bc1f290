// CRC-32 (ISO 3309, reflected, polynomial 0xEDB88320): the check of ARJ headers and
// members, of the builder's output and of everything read ahead. Pure: bytes in,
// register out, on any thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kel {

// The start-up step that prepares the table: the table is built by the compiler
// and lies in read-only data, so nothing is left to do; kept so that the start-up
// reads in its order.
inline void make_crc_table() {}

// The register after data, from crc (no complement at either end).
uint32_t crc_extend(uint32_t crc, const uint8_t* data, size_t n);
// The same, one table step per byte: the definition every faster path matches.
uint32_t crc_update_bytewise(uint32_t crc, const uint8_t* data, size_t n);
// The finished CRC-32 of data (register started at all ones, complemented at the end).
inline uint32_t crc32_of(const uint8_t* data, size_t n) { return crc_extend(0xFFFFFFFFu, data, n) ^ 0xFFFFFFFFu; }

}  // namespace kel
