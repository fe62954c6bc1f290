/*
 * Reads ARJ headers from the buffered input layer into the shared g_member and the caller's
 * ArchiveEntry. find_header scans forward for a header whose size fits and whose CRC matches, and
 * leaves the input at that spot. read_header then reads the header from there, checks its CRC,
 * copies its fields, and converts the name and comment. It also skips the extended headers, so the
 * input stands at the packed data.
 */
#include "archive/headers.h"

#include <cstring>

#include "archive/crc.h"
#include "archive/input.h"
#include "platform/files.h"

namespace kel {

MemberHeader g_member;

namespace {

// The basic header being read.
uint8_t g_header[kBasicHeaderBuffer];

// Copies the NUL-terminated text at from (inside the header) into out, at most
// out_size - 1 characters; returns the length of the whole text.
size_t copy_text(const uint8_t* from, char* out, size_t out_size, bool clear_bit7) {
  // The copy is capped so out always ends in a NUL. For example, with out_size 8 and a
  // 10-character text, 7 characters are copied and 10 is returned, so the caller can tell the text
  // was cut.
  size_t length = std::strlen(reinterpret_cast<const char*>(from));
  size_t n = length < out_size - 1 ? length : out_size - 1;
  for (size_t i = 0; i < n; ++i) {
    if (clear_bit7 && from[i] > 0x7F) g_member.bit7_cleared = true;
    out[i] = static_cast<char>(clear_bit7 ? (from[i] & 0x7F) : from[i]);
  }
  out[n] = '\0';
  return length;
}

}  // namespace

int32_t find_header(int32_t start) {
  if (archive_seek(0, Origin::end) != 0) return -1;
  // The scan stops two bytes before the file's end, or kHeaderSearchWindow bytes past start if
  // that comes sooner.
  int32_t last = archive_tell() - 2;
  if (start + kHeaderSearchWindow < last) last = start + kHeaderSearchWindow;
  int32_t pos = start;
  while (pos < last) {
    if (archive_seek(pos, Origin::start) != 0) return -1;
    uint8_t c = read_input_byte();
    bool found = false;
    while (pos < last) {
      // pos tracks the offset of c. When a 0x60 is followed by 0xEA, pos is left at the 0x60; when
      // it is not, the byte just read becomes the next candidate.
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
        // On a CRC match, the input is moved back to the pair so read_header reads the whole
        // header from its start. A failed candidate resumes the scan one byte further on.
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
  // A size of zero marks the end of the archive and is checked before the size limit.
  if (size == 0) return 1;
  if (!basic_header_size_fits(size)) return -1;
  g_running_crc = 0xFFFFFFFFu;
  read_input_crc(g_header, size);
  if (!crc_matches(read_input_long())) return -2;
  BasicHeader h;
  parse_basic_header(g_header, size, h);

  g_member.archiver_version = h.archiver_version;
  g_member.minimum_version = h.minimum_version;
  g_member.host_os = h.host_os;
  g_member.flags = h.flags;
  g_member.method = h.method;
  g_member.file_type = h.file_type;
  entry.time_stamp = h.time_stamp;
  // Archivers on UNIX and NeXT hosts store the time in seconds since 1970.
  if (h.host_os == kHostUnix || h.host_os == kHostNext) entry.time_stamp = platform::dos_stamp_from_unix(h.time_stamp);
  g_member.compressed_size = h.compressed_size;
  g_member.compressed_left = h.compressed_size;
  g_member.original_size = h.original_size;
  g_member.file_crc = h.file_crc;
  g_member.file_mode = h.file_mode;
  g_member.extended_file_position = h.extended_file_position;
  entry.continues = h.flags & kFlagVolume;

  // A name or comment from any host other than 0 has bit 7 cleared, and bit7_cleared records that
  // a byte lost it.
  bool foreign = h.host_os != 0;
  g_member.bit7_cleared = false;
  size_t name_length = copy_text(reinterpret_cast<const uint8_t*>(h.name), entry.path, sizeof entry.path, foreign);
  entry.name_too_long = name_length >= sizeof entry.path;
  for (char* p = entry.path; *p; ++p)
    if (*p == '/') *p = '\\';
  if (comment != nullptr) copy_text(reinterpret_cast<const uint8_t*>(h.comment), comment, kCommentSize, foreign);

  // Each nonzero word is an extended header's size, and the seek steps over that header. The zero
  // word ends the list and leaves the input at the packed data.
  for (uint16_t w = read_input_word(); w != 0; w = read_input_word())
    archive_seek(static_cast<uint16_t>(extended_header_span(w)), Origin::current);
  return 0;
}

}  // namespace kel
