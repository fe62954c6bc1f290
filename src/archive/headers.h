// ARJ headers: the search for the first header and the reading of one header.
#pragma once

#include <cstdint>

#include "format/arj_header.h"
#include "fs/compose_path.h"

namespace kel {

constexpr int32_t kHeaderSearchWindow = 25000;
constexpr int kCommentSize = 2048;

// The values of the header read last.
struct MemberHeader {
  uint8_t archiver_version = 0;
  uint8_t minimum_version = 0;
  uint8_t host_os = 0;
  uint8_t flags = 0;
  uint16_t method = 0;
  uint16_t file_type = 0;
  uint32_t compressed_left = 0;  // packed bytes not yet taken by the decoder
  uint32_t compressed_size = 0;
  uint32_t original_size = 0;
  uint32_t file_crc = 0;
  uint16_t file_mode = 0;
  uint32_t extended_file_position = 0;
  bool bit7_cleared = false;  // another host's name or comment lost bit 7 of a byte above 127
};
extern MemberHeader g_member;

struct ArchiveEntry {
  char path[kPathSize] = {};          // stored name, then the output path
  char archive_path[kPathSize] = {};  // the volume being read
  uint32_t time_stamp = 0;            // DOS time low, DOS date high
  uint16_t continues = 0;             // the volume flag
  bool name_too_long = false;         // the stored name did not fit in path
};

int32_t find_header(int32_t start);
// 0 header read; 1 end of archive; -1 not a header; -2 header CRC mismatch.
int read_header(ArchiveEntry& entry, char* comment);

}  // namespace kel
