#include "archive/headers.h"

#include <cstring>

#include "archive/crc.h"
#include "archive/input.h"
#include "platform/files.h"

namespace kel {

MemberHeader g_member;

namespace {

// The basic header being read, with room for a terminator behind its largest size,
// so that the name and the comment always end inside the buffer.
uint8_t g_header[kLargestBasicHeader + 2];

uint16_t word_at(int offset) { return static_cast<uint16_t>(g_header[offset] | (g_header[offset + 1] << 8)); }
uint32_t long_at(int offset) {
  return g_header[offset] | (g_header[offset + 1] << 8) | (g_header[offset + 2] << 16) |
         (static_cast<uint32_t>(g_header[offset + 3]) << 24);
}

// Copies the NUL-terminated text at from (inside the header) into out, at most
// out_size - 1 characters; returns the length of the whole text.
size_t copy_text(const uint8_t* from, char* out, size_t out_size, bool clear_bit7) {
  size_t length = std::strlen(reinterpret_cast<const char*>(from));
  size_t n = length < out_size - 1 ? length : out_size - 1;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(clear_bit7 ? (from[i] & 0x7F) : from[i]);
  out[n] = '\0';
  return length;
}

}  // namespace

int32_t find_header(int32_t start) {
  if (archive_seek(0, Origin::end) != 0) return -1;
  int32_t last = archive_tell() - 2;
  if (start + kHeaderSearchWindow < last) last = start + kHeaderSearchWindow;
  int32_t pos = start;
  while (pos < last) {
    if (archive_seek(pos, Origin::start) != 0) return -1;
    uint8_t c = read_input_byte();
    bool found = false;
    while (pos < last) {
      if (c != 0x60) {
        c = read_input_byte();
      } else {
        c = read_input_byte();
        if (c == 0xEA) {
          found = true;
          break;
        }
      }
      ++pos;
    }
    if (!found || pos >= last) return -1;
    uint16_t size = read_input_word();
    if (size <= kLargestBasicHeader) {
      g_running_crc = 0xFFFFFFFFu;
      read_input_crc(g_header, size);
      if (crc_matches(read_input_long())) {
        archive_seek(pos, Origin::start);
        return pos;
      }
    }
    ++pos;
  }
  return -1;
}

int read_header(ArchiveEntry& entry, char* comment) {
  if (read_input_word() != kHeaderSignature) return -1;
  uint16_t size = read_input_word();
  if (size == 0) return 1;
  if (size > kLargestBasicHeader) return -1;
  g_running_crc = 0xFFFFFFFFu;
  read_input_crc(g_header, size);
  if (!crc_matches(read_input_long())) return -2;
  // Short headers read as zeros beyond their end.
  std::memset(g_header + size, 0, sizeof g_header - size);

  uint8_t first_size = g_header[0];
  g_member.archiver_version = g_header[1];
  g_member.minimum_version = g_header[2];
  g_member.host_os = g_header[3];
  g_member.flags = g_header[4];
  g_member.method = g_header[5];
  g_member.file_type = g_header[6];
  entry.time_stamp = long_at(8);
  // Archivers on UNIX and NeXT hosts store the time in seconds since 1970.
  if (g_member.host_os == kHostUnix || g_member.host_os == kHostNext)
    entry.time_stamp = platform::dos_stamp_from_unix(entry.time_stamp);
  g_member.compressed_size = long_at(12);
  g_member.compressed_left = g_member.compressed_size;
  g_member.original_size = long_at(16);
  g_member.file_crc = long_at(20);
  g_member.file_mode = word_at(26);
  g_member.extended_file_position = (g_member.flags & kFlagExtFilePosition) ? long_at(30) : 0;
  entry.continues = g_member.flags & kFlagVolume;

  bool foreign = g_member.host_os != 0;
  const uint8_t* name = first_size < size ? g_header + first_size : g_header + size;
  size_t name_length = copy_text(name, entry.path, sizeof entry.path, foreign);
  entry.name_too_long = name_length >= sizeof entry.path;
  for (char* p = entry.path; *p; ++p)
    if (*p == '/') *p = '\\';
  if (comment != nullptr) {
    const uint8_t* text = name + name_length + 1;
    if (text > g_header + size) text = g_header + size;
    copy_text(text, comment, kCommentSize, foreign);
  }

  for (uint16_t w = read_input_word(); w != 0; w = read_input_word())
    archive_seek(static_cast<uint16_t>(w + 4), Origin::current);
  return 0;
}

}  // namespace kel
