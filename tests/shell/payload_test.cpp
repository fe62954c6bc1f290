// The installer's own file as it reads it: the locator behind the MZ relocation
// table and the payload directory, from whole, short and damaged images; and the
// distribution-code stamp, which takes the locator's offset in 16 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive_support.h"
#include "format/little_endian.h"
#include "format/payload.h"
#include "platform/files.h"
#include "shell/payload.h"
#include "shell/program_table.h"

namespace kel {
namespace {

struct Record {
  std::string name;
  uint32_t size;  // the bytes that follow the record
};

// An image: an MZ header whose relocation table (relocations entries at table)
// is followed by the locator, then the directory's records and their bytes.
std::vector<uint8_t> image(uint16_t relocations, uint16_t table, const char code[2], const std::vector<Record>& records,
                           uint16_t count) {
  uint32_t at = table + 4u * relocations;
  std::vector<uint8_t> b(at + kLocatorSize, 0);
  b[0] = 'M';
  b[1] = 'Z';
  put_le16(b.data() + 6, relocations);
  put_le16(b.data() + 24, table);
  put_le16(b.data() + at, kLocatorFirstSignature);
  put_le16(b.data() + at + 2, kLocatorSecondSignature);
  put_le32(b.data() + at + kLocatorDirectoryOffset, static_cast<uint32_t>(b.size()));
  put_le16(b.data() + at + kLocatorEntryCount, count);
  b[at + kLocatorCode] = static_cast<uint8_t>(code[0]);
  b[at + kLocatorCode + 1] = static_cast<uint8_t>(code[1]);
  for (const Record& r : records) {
    std::vector<uint8_t> record(kPayloadEntrySize, 0);
    put_le32(record.data() + kEntrySize, r.size);
    std::memcpy(record.data() + kEntryName, r.name.data(), r.name.size());
    b.insert(b.end(), record.begin(), record.end());
    b.insert(b.end(), r.size, 0xAB);
  }
  return b;
}

class PayloadTest : public ArchiveTest {
 protected:
  // Reads the payload of bytes as the installer reads its own file.
  void read(const std::vector<uint8_t>& bytes) {
    write_file(a("SETUP.EXE"), bytes);
    g_shell = ShellState{};
    g_shell.installer_path = "A:\\SETUP.EXE";
    std::strcpy(g_distribution_code, "ZQ");
    read_payload_directory();
  }
  std::string programs() const {
    std::string names;
    for (int i = 0; i < g_shell.program_count; ++i) names += std::string(g_shell.programs[i].name) + " ";
    return names;
  }
};

TEST_F(PayloadTest, ShortAndDamagedImagesHaveNoPayload) {
  std::vector<uint8_t> whole = image(0, 28, "AB", {{"RESOURCE.ARJ", 4}, {"SPINDLE.ARJ", 4}}, 2);
  std::vector<uint8_t> at_zero = whole;
  put_le16(at_zero.data() + 24, 0);  // the locator would be at offset 0
  std::vector<uint8_t> beyond = whole;
  put_le16(beyond.data() + 24, 60000);  // behind the file's end
  std::vector<uint8_t> bad_first = whole;
  bad_first[28] ^= 1;
  std::vector<uint8_t> bad_second = whole;
  bad_second[31] ^= 0x80;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"27 bytes of header", std::vector<uint8_t>(whole.begin(), whole.begin() + 27)},
      {"locator cut at 13 bytes", std::vector<uint8_t>(whole.begin(), whole.begin() + 28 + 13)},
      {"locator at offset 0", at_zero},
      {"locator behind the end", beyond},
      {"first signature", bad_first},
      {"second signature", bad_second},
  };
  for (const Case& c : cases) {
    read(c.bytes);
    EXPECT_EQ(g_shell.program_count, 0) << c.what;
    EXPECT_EQ(g_shell.catalog_offset, 0u) << c.what;
    EXPECT_STREQ(g_distribution_code, "ZQ") << c.what;
  }
  read(whole);
  EXPECT_EQ(programs(), "SPINDLE.ARJ ");
  EXPECT_EQ(g_shell.catalog_offset, 28u + kLocatorSize + kPayloadEntrySize);
  EXPECT_EQ(g_shell.programs[0].archive_offset, 28u + kLocatorSize + 2 * kPayloadEntrySize + 4);
  EXPECT_STREQ(g_distribution_code, "AB");
}

TEST_F(PayloadTest, DirectoryRecords) {
  std::vector<Record> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"P" + std::to_string(i) + ".ARJ", 3});
  twelve.push_back({"RESOURCE.ARJ", 4});
  struct Case {
    const char* what;
    std::vector<Record> records;
    uint16_t count;
    std::string programs;
    bool catalog;
  } cases[] = {
      {"catalog and programs", {{"A.ARJ", 1}, {"RESOURCE.ARJ", 2}, {"B.ARJ", 0}}, 3, "A.ARJ B.ARJ ", true},
      {"lower-case catalog name is a program", {{"resource.arj", 2}}, 1, "resource.arj ", false},
      {"count below the records", {{"A.ARJ", 1}, {"B.ARJ", 1}}, 1, "A.ARJ ", false},
      {"count above the records", {{"A.ARJ", 1}}, 5, "A.ARJ ", false},
      {"twelve programs, the catalog last", twelve, 13,
       "P0.ARJ P1.ARJ P2.ARJ P3.ARJ P4.ARJ P5.ARJ P6.ARJ P7.ARJ P8.ARJ P9.ARJ ", false},
  };
  for (const Case& c : cases) {
    read(image(0, 28, "AB", c.records, c.count));
    EXPECT_EQ(programs(), c.programs) << c.what;
    EXPECT_EQ(g_shell.catalog_offset != 0, c.catalog) << c.what;
  }
  // A size that steps beyond the file's end: the next record is not there.
  std::vector<uint8_t> oversized = image(0, 28, "AB", {{"A.ARJ", 1}, {"B.ARJ", 1}}, 2);
  put_le32(oversized.data() + 28 + kLocatorSize + kEntrySize, 1000000);
  read(oversized);
  EXPECT_EQ(programs(), "A.ARJ ");
  // Two catalog records: the later one is the catalog.
  read(image(0, 28, "AB", {{"RESOURCE.ARJ", 2}, {"RESOURCE.ARJ", 3}}, 2));
  EXPECT_EQ(g_shell.catalog_offset, 28u + kLocatorSize + 2 * kPayloadEntrySize + 2);
  // A NUL in the code ends it early.
  read(image(0, 28, "Z\0", {}, 0));
  EXPECT_STREQ(g_distribution_code, "Z");
  read(image(0, 28, "\0Q", {}, 0));
  EXPECT_STREQ(g_distribution_code, "");
}

// The installer finds a locator behind a relocation table that reaches past
// 32 KiB; the stamp into an extracted executable takes that offset as a signed
// 16-bit value and leaves such a file alone.
TEST_F(PayloadTest, LocatorPast32KiBIsReadButNotStamped) {
  struct Case {
    uint16_t relocations;
    bool stamped;
  } cases[] = {{100, true}, {0x2000, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = image(c.relocations, 64, "AB", {{"RESOURCE.ARJ", 1}}, 1);
    read(bytes);
    EXPECT_NE(g_shell.catalog_offset, 0u) << c.relocations;

    std::strcpy(g_distribution_code, "XY");
    int handle = platform::dos_open("A:\\SETUP.EXE", platform::OpenAccess::read_write);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(stamp_exe_locator(handle, "A:\\SETUP.EXE"), c.stamped ? 0 : 1) << c.relocations;
    platform::dos_close(handle);
    std::vector<uint8_t> after = read_file(a("SETUP.EXE"));
    size_t code_at = 64 + 4u * c.relocations + kLocatorCode;
    EXPECT_EQ(std::string(after.begin() + code_at, after.begin() + code_at + 2), c.stamped ? "XY" : "AB")
        << c.relocations;
  }
}

}  // namespace
}  // namespace kel
