// ARJ headers as stored: the signature, the basic header's size, the basic header
// (fixed fields, then the NUL-terminated name and comment), its CRC-32, then
// extended headers (size, bytes, CRC-32) until one of size 0. A size of 0 in place
// of a basic header marks the end of the archive. All numbers little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kel {

constexpr uint16_t kHeaderSignature = 0xEA60;  // bytes 0x60 0xEA
constexpr uint16_t kLargestBasicHeader = 2600;
// A buffer for one basic header: room for a terminator behind the largest, so that
// the name and the comment always end inside it.
constexpr size_t kBasicHeaderBuffer = kLargestBasicHeader + 2;

// Host systems whose archivers store UNIX times.
constexpr uint8_t kHostUnix = 2;
constexpr uint8_t kHostNext = 8;

// Flags of the basic header.
constexpr uint8_t kFlagGarbled = 0x01;
constexpr uint8_t kFlagVolume = 0x04;
constexpr uint8_t kFlagExtFilePosition = 0x08;
constexpr uint8_t kFlagPathTranslated = 0x10;

// The fields of one basic header.
struct BasicHeader {
  uint8_t first_size = 0;  // where the name begins
  uint8_t archiver_version = 0;
  uint8_t minimum_version = 0;
  uint8_t host_os = 0;
  uint8_t flags = 0;
  uint16_t method = 0;
  uint16_t file_type = 0;
  uint32_t time_stamp = 0;  // as stored: DOS time and date, or UNIX seconds (kHostUnix, kHostNext)
  uint32_t compressed_size = 0;
  uint32_t original_size = 0;
  uint32_t file_crc = 0;
  uint16_t file_mode = 0;
  uint32_t extended_file_position = 0;  // 0 unless kFlagExtFilePosition is set
  const char* name = nullptr;           // inside the buffer, NUL-terminated
  const char* comment = nullptr;        // inside the buffer, NUL-terminated
};

// True when a basic header of this size can follow (not the end mark, not larger
// than any archiver writes).
inline bool basic_header_size_fits(uint16_t size) { return size != 0 && size <= kLargestBasicHeader; }

// Reads the fields of the size bytes at the start of buffer (kBasicHeaderBuffer
// bytes; size at most kLargestBasicHeader). The bytes behind size are zeroed: a
// short header reads as zeros beyond its end, and its texts end inside it.
void parse_basic_header(uint8_t* buffer, uint16_t size, BasicHeader& header);

// Members that are not extracted: garbled, needing version 4 or higher, of method
// 5 or higher, of method 4 written by archiver version 1, or of file type 2 or higher.
inline bool member_is_refused(uint8_t minimum_version, uint8_t flags, uint16_t method, uint8_t archiver_version,
                              uint16_t file_type) {
  return minimum_version > 3 || (flags & kFlagGarbled) || method > 4 || (method == 4 && archiver_version == 1) ||
         file_type > 1;
}
inline bool member_is_refused(const BasicHeader& h) {
  return member_is_refused(h.minimum_version, h.flags, h.method, h.archiver_version, h.file_type);
}

// The bytes an extended header of this size takes behind its size field: its
// contents and their CRC-32.
inline uint32_t extended_header_span(uint16_t size) { return static_cast<uint32_t>(size) + 4; }

}  // namespace kel
