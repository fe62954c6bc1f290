// One report of the format module's answers, built the same way by the Linux test
// and by a DOS program, so that the 16-bit build can be held to the same values.
// Freestanding: no library beyond the format module.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "format/arj_header.h"
#include "format/crc32.h"
#include "format/dos_name.h"
#include "format/dos_time.h"
#include "format/little_endian.h"
#include "format/payload.h"
#include "format/volume_name.h"

namespace kel::format_report {

// Appends to a fixed text; never past its end.
struct Text {
  char bytes[2048];
  size_t length = 0;
  void add(const char* s) {
    // Copies until the string ends or one byte is left for the terminator; the rest of the string
    // is dropped.
    for (; *s && length + 1 < sizeof bytes; ++s) bytes[length++] = *s;
    bytes[length] = '\0';
  }
  void hex(uint32_t x) {
    char digits[10];
    // Eight hex digits, most significant first, then a space: 0xCBF43926 gives "CBF43926 ".
    for (int i = 0; i < 8; ++i) digits[i] = "0123456789ABCDEF"[(x >> (28 - 4 * i)) & 0xF];
    digits[8] = ' ';
    digits[9] = '\0';
    add(digits);
  }
};

inline void build(Text& t) {
  static uint8_t data[1000];
  // The value is cut to a byte: i = 40 gives 283, stored as 27.
  for (int i = 0; i < 1000; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  t.add("crc ");
  // The standard CRC-32 check input; the host test expects CBF43926 here.
  t.hex(crc32_of(reinterpret_cast<const uint8_t*>("123456789"), 9));
  t.hex(crc32_of(data, sizeof data));
  t.hex(crc_extend(0x12345678u, data + 1, 999));
  t.add("\r\ntime ");
  static const int64_t kSeconds[] = {0, 315532799, 951825600, 4107542399, 1700000000, 8589934592,
                                     253402300799, -5000000000};
  // Each moment is printed as its packed stamp at offset 0. The next two calls reuse one moment
  // with offsets of -8 and +5 hours.
  for (int64_t s : kSeconds) t.hex(dos_stamp_from_unix(s, 0));
  t.hex(dos_stamp_from_unix(1700000000, -8 * 3600));
  t.hex(dos_stamp_from_unix(1700000000, 5 * 3600));
  // Unpacking and repacking shows whether the round trip keeps the stamp.
  DosDateTime unpacked = dos_stamp_unpack(0xFF9FBF7Du);
  t.hex(dos_stamp_pack(unpacked));
  t.add("\r\nnames ");
  static const char* const kNames[] = {"README.TXT", "ABCDEFGHI", "ABC.", "A.B.C", "\x80\xE9.TXT", "A+B", "{}~^_`@-.)(!"};
  // One "1" or "0" per name, in list order; each length is counted by hand because no C library is
  // available.
  for (const char* name : kNames) {
    size_t n = 0;
    while (name[n]) ++n;
    t.add(dos_name_fits(name, n) ? "1" : "0");
  }
  t.add("\r\nvolumes ");
  char path[80] = "C:\\SETUP\\SPINDLE.ARJ";
  // The same buffer is advanced twice, first with 99 and then with 100, and each result is
  // printed.
  next_volume_name(path, sizeof path, 99);
  t.add(path);
  t.add(" ");
  next_volume_name(path, sizeof path, 100);
  t.add(path);
  t.add("\r\nlocator ");
  // Past "MZ" the header is zero except the two 16-bit fields set to FFFFh.
  uint8_t mz[kMzHeaderRead] = {'M', 'Z'};
  put_le16(mz + 6, 0xFFFF);
  put_le16(mz + 24, 0xFFFF);
  t.hex(payload_locator_offset(mz));
  uint8_t locator[kLocatorSize] = {0xFE, 0x41, 0x10, 0x74, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x03, 0x00, 'Z', 'Q'};
  PayloadLocator found;
  // The fields of found are printed whether or not the parse reports a locator.
  t.add(parse_payload_locator(locator, found) ? "found " : "none ");
  t.hex(found.directory_offset);
  t.hex(found.entry_count);
  t.add(found.code);
  t.add("\r\nheader ");
  static uint8_t header[kBasicHeaderBuffer];
  // A byte pattern fills the buffer, then bytes 0, 4 and 40 are overwritten before the parse with
  // length 60.
  for (size_t i = 0; i < sizeof header; ++i) header[i] = static_cast<uint8_t>(i * 13 + 1);
  header[0] = 34;
  header[4] = kFlagExtFilePosition;
  header[40] = 0;
  BasicHeader h;
  parse_basic_header(header, 60, h);
  t.hex(h.time_stamp);
  t.hex(h.compressed_size);
  t.hex(h.original_size);
  t.hex(h.file_crc);
  t.hex(h.file_mode);
  t.hex(h.extended_file_position);
  // The name and comment are printed as offsets into the buffer, so the host and DOS reports can
  // match even where addresses differ.
  t.hex(static_cast<uint32_t>(h.name - reinterpret_cast<const char*>(header)));
  t.hex(static_cast<uint32_t>(h.comment - reinterpret_cast<const char*>(header)));
  t.add(member_is_refused(h) ? "refused" : "taken");
  t.add("\r\n");
}

}  // namespace kel::format_report
