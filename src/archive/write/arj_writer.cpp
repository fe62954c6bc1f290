#include "archive/write/arj_writer.h"

#include "format/arj_header.h"
#include "format/crc32.h"
#include "platform/files.h"

namespace kel::pack {
namespace {

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

void append(std::vector<uint8_t>& v, const std::string& text) {
  for (char c : text) v.push_back(static_cast<uint8_t>(c));
}

// Signature, size, basic header, its CRC and an empty extended header list.
std::vector<uint8_t> frame(const std::vector<uint8_t>& basic) {
  std::vector<uint8_t> out;
  out.reserve(basic.size() + 10);
  put16(out, kHeaderSignature);
  put16(out, static_cast<uint32_t>(basic.size()));
  for (uint8_t b : basic) out.push_back(b);
  put32(out, crc32(basic.data(), basic.size()));
  put16(out, 0);
  return out;
}

}  // namespace

const std::vector<uint8_t> kEndOfArchive = {0x60, 0xEA, 0x00, 0x00};

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc) {
  return crc_extend(crc ^ 0xFFFFFFFFu, data, n) ^ 0xFFFFFFFFu;
}

uint32_t dos_time_of(int64_t unix_seconds) { return platform::dos_stamp_from_unix(unix_seconds); }

std::vector<uint8_t> main_header(const std::string& archive_name, const std::string& comment, uint8_t flags,
                                 uint32_t dos_time) {
  std::vector<uint8_t> b;
  b.push_back(30);                // first header size
  b.push_back(kArchiverVersion);
  b.push_back(kExtractVersion);
  b.push_back(kHostMsDos);
  b.push_back(flags);
  b.push_back(0);                 // security version
  b.push_back(2);                 // file type: main header
  b.push_back(0);
  put32(b, dos_time);             // created
  put32(b, dos_time);             // modified
  put32(b, 0);                    // archive size (secured archives only)
  put32(b, 0);                    // security envelope position
  put16(b, 0);                    // filespec position (where the bare name begins)
  put16(b, 0);                    // security envelope length
  b.push_back(0);                 // encryption version
  b.push_back(0);                 // last chapter
  append(b, archive_name);
  b.push_back(0);
  append(b, comment);
  b.push_back(0);
  return frame(b);
}

std::vector<uint8_t> member_header(const MemberRecord& m) {
  bool ext = (m.flags & kFlagExtFilePosition) != 0;
  std::vector<uint8_t> b;
  b.push_back(ext ? 34 : 30);
  b.push_back(kArchiverVersion);
  b.push_back(kExtractVersion);
  b.push_back(kHostMsDos);
  b.push_back(m.flags);
  b.push_back(m.method);
  b.push_back(m.file_type);
  b.push_back(0);
  put32(b, m.dos_time);
  put32(b, m.packed_size);
  put32(b, m.original_size);
  put32(b, m.crc);
  size_t slash = m.name.find_last_of('/');
  put16(b, slash == std::string::npos ? 0 : static_cast<uint32_t>(slash + 1));  // filespec position (where the bare name begins)
  put16(b, m.file_mode);
  put16(b, 0);                    // host data
  if (ext) put32(b, m.extended_position);
  append(b, m.name);
  b.push_back(0);
  b.push_back(0);                 // no comment
  return frame(b);
}

}  // namespace kel::pack
