/*
 * Reads a member header at an offset through a shared reader, leaving the archive input layer
 * where it was. One read fills a window with the signature, the basic header, its CRC and the
 * first extended-header size. The header CRC is checked, the header is parsed, and extended
 * headers are stepped over to find where the packed data begins. member_refused applies the same
 * refusal rule that check_member uses to the peeked fields.
 */
#include "archive/header_peek.h"

#include <cstring>

#include "archive/crc.h"
#include "format/arj_header.h"
#include "format/little_endian.h"

namespace kel {
namespace {

// One read takes the signature, the largest basic header, its CRC and the first
// extended-header size.
constexpr size_t kWindow = 4 + kLargestBasicHeader + 4 + 2;

}  // namespace

bool peek_member(const platform::SharedReader& reader, uint64_t offset, PeekedMember& member) {
  uint8_t window[kWindow];
  long got = reader.read_at(offset, window, sizeof window);
  if (got < 4 || le16(window) != kHeaderSignature) return false;
  uint16_t size = le16(window + 2);
  // A size that fails the limit, or a read too short to hold the header and its CRC, returns false
  // before the copy, so the memcpy stays inside both buffers.
  if (!basic_header_size_fits(size) || got < 4 + size + 4) return false;
  uint8_t bytes[kBasicHeaderBuffer];
  std::memcpy(bytes, window + 4, size);
  if ((crc_update_bytewise(0xFFFFFFFFu, bytes, size) ^ 0xFFFFFFFFu) != le32(window + 4 + size)) return false;
  BasicHeader header;
  parse_basic_header(bytes, size, header);
  uint64_t at = offset + 4 + size + 4;
  for (;;) {
    uint8_t w[2];
    uint64_t inside = at - offset;
    // Extended-header sizes that still lie inside the window are taken from it; later ones each
    // cost a two-byte read at their own position.
    if (inside + 2 <= static_cast<uint64_t>(got)) {
      std::memcpy(w, window + inside, 2);
    } else if (reader.read_at(at, w, 2) != 2) {
      return false;
    }
    at += 2;
    uint16_t extended = le16(w);
    if (extended == 0) break;
    at += static_cast<uint16_t>(extended_header_span(extended));
  }
  member.data_offset = at;
  member.archiver_version = header.archiver_version;
  member.minimum_version = header.minimum_version;
  member.flags = header.flags;
  member.method = header.method;
  member.file_type = header.file_type;
  member.compressed_size = header.compressed_size;
  member.original_size = header.original_size;
  return true;
}

bool member_refused(const PeekedMember& m) {
  return member_is_refused(m.minimum_version, m.flags, m.method, m.archiver_version, m.file_type);
}

}  // namespace kel
