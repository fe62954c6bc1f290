// ARJ headers: the search for the first header and the reading of one header.
#pragma once

#include <cstdint>

#include "fs/compose_path.h"

namespace kel {

constexpr uint16_t kHeaderSignature = 0xEA60;  // bytes 0x60 0xEA
constexpr uint16_t kLargestBasicHeader = 2600;
constexpr int32_t kHeaderSearchWindow = 25000;
constexpr int kCommentSize = 2048;

// Host systems whose archivers store UNIX times.
constexpr uint8_t kHostUnix = 2;
constexpr uint8_t kHostNext = 8;

// Flags of the basic header.
constexpr uint8_t kFlagGarbled = 0x01;
constexpr uint8_t kFlagVolume = 0x04;
constexpr uint8_t kFlagExtFilePosition = 0x08;
constexpr uint8_t kFlagPathTranslated = 0x10;

// The values of the header read last.
struct MemberHeader {
  uint8_t archiver_version = 0;
  uint8_t minimum_version = 0;
  uint8_t host_os = 0;
  uint8_t flags = 0;
  uint16_t method = 0;
  uint16_t file_type = 0;
  uint32_t compressed_left = 0;  // counted down by the bit reader
  uint32_t compressed_size = 0;
  uint32_t original_size = 0;
  uint32_t file_crc = 0;
  uint16_t file_mode = 0;
  uint32_t extended_file_position = 0;
};
extern MemberHeader g_member;

struct ArchiveEntry {
  char path[kPathSize] = {};          // stored name, then the output path
  char archive_path[kPathSize] = {};  // the volume being read
  uint32_t time_stamp = 0;            // DOS time low, DOS date high
  uint16_t continues = 0;             // the volume flag
  bool name_too_long = false;         // the stored name did not fit in path
};

// Members that are not extracted: garbled, needing version 4 or higher, of method
// 5 or higher, of method 4 written by archiver version 1, or of file type 2 or higher.
inline bool member_is_refused(uint8_t minimum_version, uint8_t flags, uint16_t method, uint8_t archiver_version,
                              uint16_t file_type) {
  return minimum_version > 3 || (flags & kFlagGarbled) || method > 4 || (method == 4 && archiver_version == 1) ||
         file_type > 1;
}

int32_t find_header(int32_t start);
// 0 header read; 1 end of archive; -1 not a header; -2 header CRC mismatch.
int read_header(ArchiveEntry& entry, char* comment);

}  // namespace kel
