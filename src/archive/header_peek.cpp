#include "archive/header_peek.h"

#include <cstring>

#include "archive/crc.h"
#include "archive/headers.h"

namespace kel {
namespace {

uint16_t word_of(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t long_of(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One read takes the signature, the largest basic header, its CRC and the first
// extended-header size.
constexpr size_t kWindow = 4 + kLargestBasicHeader + 4 + 2;

}  // namespace

bool peek_member(const platform::SharedReader& reader, uint64_t offset, PeekedMember& member) {
  uint8_t window[kWindow];
  long got = reader.read_at(offset, window, sizeof window);
  if (got < 4 || word_of(window) != kHeaderSignature) return false;
  uint16_t size = word_of(window + 2);
  if (size == 0 || size > kLargestBasicHeader || got < 4 + size + 4) return false;
  // Zeros behind a short header.
  uint8_t header[kLargestBasicHeader] = {};
  std::memcpy(header, window + 4, size);
  if ((crc_update_bytewise(0xFFFFFFFFu, header, size) ^ 0xFFFFFFFFu) != long_of(window + 4 + size)) return false;
  uint64_t at = offset + 4 + size + 4;
  for (;;) {
    uint8_t w[2];
    uint64_t inside = at - offset;
    if (inside + 2 <= static_cast<uint64_t>(got)) {
      std::memcpy(w, window + inside, 2);
    } else if (reader.read_at(at, w, 2) != 2) {
      return false;
    }
    at += 2;
    uint16_t extended = word_of(w);
    if (extended == 0) break;
    at += static_cast<uint16_t>(extended + 4);
  }
  member.data_offset = at;
  member.archiver_version = header[1];
  member.minimum_version = header[2];
  member.flags = header[4];
  member.method = header[5];
  member.file_type = header[6];
  member.compressed_size = long_of(header + 12);
  member.original_size = long_of(header + 16);
  return true;
}

bool member_refused(const PeekedMember& m) {
  return member_is_refused(m.minimum_version, m.flags, m.method, m.archiver_version, m.file_type);
}

}  // namespace kel
