// The DOS and ARJ formats on byte buffers: CRC-32, packed dates, 8.3 names, the
// payload locator and records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/arj_header.h"
#include "format/crc32.h"
#include "format/dos_name.h"
#include "format/dos_time.h"
#include "format/payload.h"
#include "format/volume_name.h"

namespace kel {
namespace {

// crc32_of gives the finished CRC, starting from all ones and inverting at the end, so empty input
// yields 0; crc_extend returns the raw register, which the split loop carries from one piece to
// the next before inverting once.
TEST(FormatCrc, KnownValuesFromAnyStartAndTheFinishedForm) {
  const auto* check = reinterpret_cast<const uint8_t*>("123456789");
  EXPECT_EQ(crc32_of(check, 9), 0xCBF43926u);
  EXPECT_EQ(crc32_of(check, 0), 0u);
  // Split anywhere, the register carries on where it stopped.
  for (size_t cut = 0; cut <= 9; ++cut)
    EXPECT_EQ(crc_extend(crc_extend(0xFFFFFFFFu, check, cut), check + cut, 9 - cut) ^ 0xFFFFFFFFu, 0xCBF43926u);
  // A run of zeros compares the finished form with the byte-at-a-time reference, given the same
  // all-ones start and final inversion.
  std::vector<uint8_t> zeros(100, 0);
  EXPECT_EQ(crc32_of(zeros.data(), zeros.size()), crc_update_bytewise(0xFFFFFFFFu, zeros.data(), 100) ^ 0xFFFFFFFFu);
}

struct Fields {
  int year, month, day, hour, minute, second;
};

// Unpacks the stamp and checks every field, labelling each failure with the case's text.
void expect_fields(uint32_t stamp, const Fields& f, const std::string& what) {
  DosDateTime t = dos_stamp_unpack(stamp);
  EXPECT_EQ(t.year, f.year) << what;
  EXPECT_EQ(t.month, f.month) << what;
  EXPECT_EQ(t.day, f.day) << what;
  EXPECT_EQ(t.hour, f.hour) << what;
  EXPECT_EQ(t.minute, f.minute) << what;
  EXPECT_EQ(t.second, f.second) << what;
}

// The packed stamp, as the third case spells it out: the high half holds (year-1980)<<9 | month<<5
// | day and the low half hour<<11 | minute<<5 | second/2, so 2026-02-28 12:34:56 packs year 46 and
// seconds 28.
TEST(FormatDosTime, PackedFormAndItsLimits) {
  struct Case {
    Fields in;
    uint32_t stamp;
    Fields back;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000u, {1980, 1, 1, 0, 0, 0}},
      {{2107, 12, 31, 23, 59, 59}, 0xFF9FBF7Du, {2107, 12, 31, 23, 59, 58}},  // seconds in steps of two
      {{2026, 2, 28, 12, 34, 56}, ((46u << 9 | 2u << 5 | 28u) << 16) | (12u << 11 | 34u << 5 | 28u),
       {2026, 2, 28, 12, 34, 56}},
      {{1979, 12, 31, 23, 59, 59}, 0x00210000u, {1980, 1, 1, 0, 0, 0}},  // before 1980: its first moment
      {{2200, 6, 15, 8, 0, 0}, ((127u << 9 | 6u << 5 | 15u) << 16) | (8u << 11), {2107, 6, 15, 8, 0, 0}},
  };
  // Each case packs the input and unpacks the expected stamp, so the back fields show what
  // survives: odd seconds drop by one, a year below 1980 becomes 1980-01-01 00:00:00, and a year
  // past 2107 is held at 2107 with month, day and time kept.
  for (const Case& c : cases) {
    DosDateTime t{c.in.year, c.in.month, c.in.day, c.in.hour, c.in.minute, c.in.second};
    std::string what = std::to_string(c.in.year) + "-" + std::to_string(c.in.month) + "-" + std::to_string(c.in.day);
    EXPECT_EQ(dos_stamp_pack(t), c.stamp) << what;
    expect_fields(c.stamp, c.back, what);
  }
}

TEST(FormatDosTime, UnixTimesInAZone) {
  struct Case {
    int64_t seconds;
    int32_t offset;
    Fields local;
  } cases[] = {
      {0, 0, {1980, 1, 1, 0, 0, 0}},
      {-1, 0, {1980, 1, 1, 0, 0, 0}},
      {315532799, 0, {1980, 1, 1, 0, 0, 0}},
      {315532799, 1, {1980, 1, 1, 0, 0, 0}},
      {315532800 + 3599, -3600, {1980, 1, 1, 0, 0, 0}},  // still 1979 there: held at 1980
      {951825600, 0, {2000, 2, 29, 12, 0, 0}},           // a leap day of a century divisible by 400
      {4107542399, 0, {2100, 2, 28, 23, 59, 58}},        // 2100 has no leap day
      {4107542400, 0, {2100, 3, 1, 0, 0, 0}},
      {1700000000, -8 * 3600, {2023, 11, 14, 14, 13, 20}},
      {1700000000, 5 * 3600, {2023, 11, 15, 3, 13, 20}},  // the next day in the zone
      {4354819199, 0, {2107, 12, 31, 23, 59, 58}},
      {8589934592, 0, {2107, 3, 16, 12, 56, 32}},  // 2242: the year held at 2107
      {253402300799, 0, {2107, 12, 31, 23, 59, 58}},
  };
  // The offset is added before the date is worked out: 1700000000 is 22:13:20 UTC on 2023-11-14,
  // so -8 hours gives 14:13:20 and +5 hours gives 03:13:20 on the 15th. Local times before 1980
  // give its first moment; later years past 2107 keep month and day.
  for (const Case& c : cases)
    expect_fields(dos_stamp_from_unix(c.seconds, c.offset), c.local,
                  std::to_string(c.seconds) + " at " + std::to_string(c.offset));
}

TEST(FormatDosName, TheEightThreeRule) {
  struct Case {
    std::string name;
    bool fits;
  } cases[] = {
      {"A", true},
      {"README", true},
      {"README.TXT", true},
      {"ABCDEFGH.ABC", true},
      {"readme.txt", true},  // the callers fold the case
      {"FILE!#$%.&'(", true},
      {"{}~^_`@-.)(!", true},
      {"\x80\xE9.TXT", true},
      {"ABCDEFGHI", false},
      {"ABC.ABCD", false},
      {"ABC.", false},
      {".ABC", false},
      {"", false},
      {".", false},
      {"..", false},
      {"A.B.C", false},
      {"A B", false},
      {"A*B", false},
      {"A?B", false},
      {"A/B", false},
      {"A\\B", false},
      {"A+B", false},
      {"A,B", false},
      {"A;B", false},
      {"A=B", false},
      {"A[B]", false},
      {"A\"B", false},
      {"A:", false},
      {std::string("A\0B", 3), false},
  };
  // The name goes in as pointer and length, so an embedded NUL is seen and refused. By these cases
  // a name fits with one to eight characters, optionally a dot and one to three more, lower case
  // and bytes from 0x80 allowed; space, wildcards, slashes, + , ; = [ ] " and : are not.
  for (const Case& c : cases) EXPECT_EQ(dos_name_fits(c.name.data(), c.name.size()), c.fits) << c.name;
}

// Builds a locator record of kLocatorSize bytes: the two signature words at bytes 0 and 2, then
// the directory offset, entry count and two-byte code at their named offsets, little-endian, with
// the remaining bytes zero.
std::vector<uint8_t> locator_bytes(uint16_t first, uint16_t second, uint32_t directory, uint16_t count,
                                   const char code[2]) {
  std::vector<uint8_t> b(kLocatorSize, 0);
  put_le16(b.data(), first);
  put_le16(b.data() + 2, second);
  b[4] = 0xAA;  // free bytes, never read
  b[5] = 0x55;
  put_le32(b.data() + kLocatorDirectoryOffset, directory);
  put_le16(b.data() + kLocatorEntryCount, count);
  b[kLocatorCode] = static_cast<uint8_t>(code[0]);
  b[kLocatorCode + 1] = static_cast<uint8_t>(code[1]);
  return b;
}

TEST(FormatPayload, LocatorSignaturesAndCode) {
  struct Case {
    uint16_t first, second;
    const char* code;
    bool found;
    const char* code_read;
  } cases[] = {
      {0x41FE, 0x7410, "AB", true, "AB"},
      {0x41FE, 0x7410, "\0B", true, ""},  // a NUL ends the code early
      {0x41FE, 0x7410, "A\0", true, "A"},
      {0x41FF, 0x7410, "AB", false, ""},
      {0x41FE, 0x7411, "AB", false, ""},
      {0x7410, 0x41FE, "AB", false, ""},
  };
  // A locator is found only when both signature words match in their order, so swapped or changed
  // words fail; the code is read as at most two bytes ending at a NUL, and parse_payload_locator
  // and locator_signatures_match agree on every case.
  for (const Case& c : cases) {
    auto bytes = locator_bytes(c.first, c.second, 0x12345678, 0xFFFE, c.code);
    PayloadLocator locator;
    ASSERT_EQ(parse_payload_locator(bytes.data(), locator), c.found) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(locator_signatures_match(bytes.data()), c.found);
    if (!c.found) continue;
    EXPECT_EQ(locator.directory_offset, 0x12345678u);
    EXPECT_EQ(locator.entry_count, 0xFFFE);
    EXPECT_STREQ(locator.code, c.code_read);
  }
}

TEST(FormatPayload, LocatorOffsetIsNotCutTo16Bits) {
  struct Case {
    uint16_t relocations, table;
    uint32_t offset;
  } cases[] = {{0, 28, 28}, {3, 64, 76}, {0, 0, 0}, {0x2000, 0x40, 0x8040}, {0xFFFF, 0xFFFF, 0xFFFFu + 4u * 0xFFFF}};
  // The locator offset is the relocation table's offset, read from header byte 24, plus four bytes
  // per relocation counted at byte 6: 64 + 4*3 = 76. With both at 0xFFFF the sum is 327675, which
  // needs more than 16 bits and must come back whole.
  for (const Case& c : cases) {
    uint8_t mz[kMzHeaderRead] = {'M', 'Z'};
    put_le16(mz + 6, c.relocations);
    put_le16(mz + 24, c.table);
    EXPECT_EQ(payload_locator_offset(mz), c.offset) << c.relocations << " " << c.table;
  }
}

TEST(FormatPayload, RecordNameAndSize) {
  uint8_t record[kPayloadEntrySize];
  std::memset(record, 'x', sizeof record);  // no NUL anywhere: the name is still ended
  put_le32(record + kEntrySize, 0xDEADBEEF);
  PayloadRecord r;
  r.offset = 7;
  // With no NUL in the name field the parsed name is still terminated, here after 12 characters,
  // and the parser leaves r.offset as the caller set it.
  parse_payload_record(record, r);
  EXPECT_EQ(std::string(r.name), "xxxxxxxxxxxx");
  EXPECT_EQ(r.size, 0xDEADBEEFu);
  EXPECT_EQ(r.offset, 7u);
  std::memcpy(record + kEntryName, "SPINDLE.ARJ", 12);
  parse_payload_record(record, r);
  EXPECT_STREQ(r.name, "SPINDLE.ARJ");
}

// A basic header of a member as an archiver writes it: 30 fixed bytes (34 with an
// extended file position), the name, the comment.
std::vector<uint8_t> basic_header(uint8_t flags, const std::string& name, const std::string& comment) {
  bool ext = (flags & kFlagExtFilePosition) != 0;
  std::vector<uint8_t> b(ext ? 34 : 30, 0);
  // The first byte is the size of the fixed part, 30 or 34, which is also where the name begins.
  b[0] = static_cast<uint8_t>(b.size());
  b[1] = 11;  // archiver version
  b[2] = 1;   // minimum version
  // Host 2 is what the parser reports as kHostUnix.
  b[3] = 2;   // host
  b[4] = flags;
  b[5] = 3;  // method
  b[6] = 1;  // text
  // Little-endian fixed fields: stamp at 8, packed size at 12, original size at 16, CRC at 20,
  // file mode at 26, and the extended position at 30 only when its flag is set.
  put_le32(b.data() + 8, 0x5A5B1234);
  put_le32(b.data() + 12, 1000);
  put_le32(b.data() + 16, 5000);
  put_le32(b.data() + 20, 0xCAFEF00D);
  put_le16(b.data() + 26, 0x21);
  if (ext) put_le32(b.data() + 30, 77777);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  b.insert(b.end(), comment.begin(), comment.end());
  b.push_back(0);
  return b;
}

TEST(FormatArjHeader, FieldsNameAndComment) {
  std::vector<uint8_t> b = basic_header(kFlagExtFilePosition | kFlagVolume, "DIR/X.TXT", "the comment");
  uint8_t buffer[kBasicHeaderBuffer];
  std::memcpy(buffer, b.data(), b.size());
  BasicHeader h;
  // The size passed is the header's own length, not the buffer's.
  parse_basic_header(buffer, static_cast<uint16_t>(b.size()), h);
  EXPECT_EQ(h.first_size, 34);
  EXPECT_EQ(h.archiver_version, 11);
  EXPECT_EQ(h.minimum_version, 1);
  EXPECT_EQ(h.host_os, kHostUnix);
  EXPECT_EQ(h.flags, kFlagExtFilePosition | kFlagVolume);
  EXPECT_EQ(h.method, 3);
  EXPECT_EQ(h.file_type, 1);
  EXPECT_EQ(h.time_stamp, 0x5A5B1234u);
  EXPECT_EQ(h.compressed_size, 1000u);
  EXPECT_EQ(h.original_size, 5000u);
  EXPECT_EQ(h.file_crc, 0xCAFEF00Du);
  EXPECT_EQ(h.file_mode, 0x21);
  EXPECT_EQ(h.extended_file_position, 77777u);
  EXPECT_STREQ(h.name, "DIR/X.TXT");
  EXPECT_STREQ(h.comment, "the comment");
  EXPECT_FALSE(member_is_refused(h));
}

// Damaged headers: whatever they claim, the fields are read from inside the header
// (zeros beyond its end) and both texts end inside the buffer.
TEST(FormatArjHeader, DamagedHeadersReadWithinTheirBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t extended_position;
    uint32_t original_size;
    std::string name, comment;
  };
  std::vector<uint8_t> plain = basic_header(0, "A.TXT", "note");
  std::vector<uint8_t> far_name = plain;
  far_name[0] = 200;  // the name would start behind the header's end
  std::vector<uint8_t> unended = plain;
  unended.resize(30 + 3);  // "A.T", no terminator, no comment
  std::vector<uint8_t> no_comment = plain;
  no_comment.resize(30 + 6);  // "A.TXT" and its NUL: the comment is cut off
  std::vector<uint8_t> short_one = plain;
  short_one.resize(14);  // cut inside the fixed fields
  std::vector<uint8_t> ext_flag_short = basic_header(kFlagExtFilePosition, "B", "");
  ext_flag_short.resize(32);  // the extended file position half there
  std::vector<uint8_t> no_flag = basic_header(0, "C", "");
  no_flag[0] = 34;  // room for a position, but no flag asks for it
  // Four bytes fill the room first_size claims; without the flag they are not read as a position,
  // yet the name still starts at byte 34.
  no_flag.insert(no_flag.begin() + 30, {1, 2, 3, 4});
  Case cases[] = {
      {"plain", plain, 0, 5000, "A.TXT", "note"},
      {"first size beyond the end", far_name, 0, 5000, "", ""},
      {"name without its end", unended, 0, 5000, "A.T", ""},
      {"no comment", no_comment, 0, 5000, "A.TXT", ""},
      {"cut in the fixed fields", short_one, 0, 0, "", ""},
      {"extended position cut", ext_flag_short, 77777 & 0xFFFF, 5000, "", ""},  // its high half reads as zeros
      {"position without its flag", no_flag, 0, 5000, "C", ""},
  };
  // Any field or text read from past the given size would show the 0xFF fill instead of the zeros
  // and empty strings expected, as with original_size at byte 16 when the header is cut at 14.
  for (const Case& c : cases) {
    uint8_t buffer[kBasicHeaderBuffer];
    std::memset(buffer, 0xFF, sizeof buffer);  // stale bytes behind the header
    std::memcpy(buffer, c.bytes.data(), c.bytes.size());
    BasicHeader h;
    parse_basic_header(buffer, static_cast<uint16_t>(c.bytes.size()), h);
    EXPECT_EQ(h.extended_file_position, c.extended_position) << c.what;
    EXPECT_EQ(h.original_size, c.original_size) << c.what;
    EXPECT_EQ(std::string(h.name), c.name) << c.what;
    EXPECT_EQ(std::string(h.comment), c.comment) << c.what;
    // The name starts inside the buffer and the comment no later than the header's end, even when
    // first_size points past it.
    EXPECT_GE(h.name, reinterpret_cast<const char*>(buffer)) << c.what;
    EXPECT_LE(h.comment, reinterpret_cast<const char*>(buffer) + c.bytes.size()) << c.what;
  }
  // The largest header still leaves its texts ended inside the buffer.
  uint8_t buffer[kBasicHeaderBuffer];
  // Every byte is 'n' and the name starts at 30, so no NUL exists; the parser still ends the name,
  // whose length is the header size less the 30 fixed bytes, and leaves the comment empty.
  std::memset(buffer, 'n', sizeof buffer);
  buffer[0] = 30;
  BasicHeader h;
  parse_basic_header(buffer, kLargestBasicHeader, h);
  EXPECT_EQ(std::strlen(h.name), kLargestBasicHeader - 30u);
  EXPECT_STREQ(h.comment, "");
  // A size of 0 and one past kLargestBasicHeader are refused; kLargestBasicHeader itself fits.
  EXPECT_FALSE(basic_header_size_fits(0));
  EXPECT_TRUE(basic_header_size_fits(kLargestBasicHeader));
  EXPECT_FALSE(basic_header_size_fits(kLargestBasicHeader + 1));
}

TEST(FormatVolumeName, NextVolumeAndItsDigits) {
  struct Case {
    std::string path;
    int finished;
    bool next;
    std::string after;
  } cases[] = {
      {"C:\\SPINDLE.ARJ", 1, true, "C:\\SPINDLE.A01"},
      {"C:\\SPINDLE.A01", 2, true, "C:\\SPINDLE.A02"},
      {"C:\\SPINDLE.A09", 10, true, "C:\\SPINDLE.A10"},
      {"C:\\SPINDLE.A98", 99, true, "C:\\SPINDLE.A99"},
      {"C:\\SPINDLE.A99", 100, true, "C:\\SPINDLE.A00"},  // two digits, whatever the count
      {"C:\\X.Y", 1, true, "C:\\X.A01"},
      {"C:\\X.", 1, true, "C:\\X.A01"},
      {"C:\\DISK.1\\SPINDLE", 1, true, "C:\\DISK.A01"},  // the last '.' of the path, as the installer has it
      {"C:\\SPINDLE", 1, false, "C:\\SPINDLE"},
      {std::string(73, 'D') + ".ARJ", 1, true, std::string(73, 'D') + ".A01"},  // 77 characters
      {std::string(75, 'D') + ".A", 1, true, std::string(75, 'D') + ".A01"},    // grows to 79: still fits
      {std::string(76, 'D') + ".A", 1, false, std::string(76, 'D') + ".A"},     // would need 81 bytes
  };
  for (const Case& c : cases) {
    // An 80-byte zeroed buffer keeps the copied path terminated and sets the capacity the longest
    // cases test.
    char path[80] = {};
    ASSERT_LT(c.path.size(), sizeof path);
    std::memcpy(path, c.path.data(), c.path.size());
    // The text from the path's last dot on becomes .A and two digits of the finished count; with
    // no dot, or when the result and its NUL exceed the capacity, the call returns false and
    // leaves the path alone: 76 Ds and .A would grow to 80 characters, 81 bytes.
    EXPECT_EQ(next_volume_name(path, sizeof path, c.finished), c.next) << c.path;
    EXPECT_EQ(std::string(path), c.after) << c.path;
  }
  struct Digits {
    int volume;
    const char* text;
  } digits[] = {{1, "01"}, {2, "02"}, {10, "10"}, {99, "99"}, {100, "00"}, {101, "01"}};
  for (const Digits& d : digits) {
    char text[3];
    // Writes two zero-padded digits of the volume number modulo 100 and a NUL, so 100 gives 00 and
    // 101 gives 01.
    volume_digits(d.volume, text);
    EXPECT_STREQ(text, d.text) << d.volume;
  }
}

}  // namespace
}  // namespace kel
