// Writing ARJ headers as the ARJ archiver writes them for MS-DOS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/arj_header.h"

namespace kel::pack {

constexpr uint8_t kArchiverVersion = 11;
constexpr uint8_t kExtractVersion = 1;
constexpr uint8_t kHostMsDos = 0;

struct MemberRecord {
  std::string name;              // stored name, '/' separators
  uint8_t method = 0;
  uint8_t file_type = 0;         // 0 binary, 1 text
  uint8_t flags = 0;
  uint32_t dos_time = 0;         // DOS time low, date high
  uint32_t packed_size = 0;
  uint32_t original_size = 0;
  uint32_t crc = 0;
  uint16_t file_mode = 0x20;     // DOS attributes
  uint32_t extended_position = 0;  // with kFlagExtFilePosition: where this part begins
};

std::vector<uint8_t> main_header(const std::string& archive_name, const std::string& comment, uint8_t flags,
                                 uint32_t dos_time);
std::vector<uint8_t> member_header(const MemberRecord& member);
extern const std::vector<uint8_t> kEndOfArchive;

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0);
// The DOS packed local date and time of a host time.
uint32_t dos_time_of(int64_t unix_seconds);

}  // namespace kel::pack
