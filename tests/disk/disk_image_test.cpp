// The floppy images kelpack writes and reads: FAT12 as DOS's FORMAT lays out the
// four formats, and a reader that refuses what a damaged or hostile image holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk/fat12_format.h"
#include "disk/fat12_reader.h"
#include "disk/fat12_writer.h"

namespace kel::disk {
namespace {

// Bytes that differ from one 512-byte sector to the next: i * 7 repeats every 256 bytes, so the i
// >> 9 term adds 1 per sector, making byte 512 one more than byte 0.
std::vector<uint8_t> bytes_of(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
  return v;
}

// A DOS date and time in one 32-bit value: years since 1980 from bit 25, month from bit 21, day
// from bit 16, hour from bit 11, minute from bit 5, seconds 0.
const uint32_t kStamp = (46u << 25 | 12u << 21 | 13u << 16) | (13u << 11 | 17u << 5);  // 2026-12-13 13:17

// Four files: one of many clusters, one of a few, an empty one and a single byte.
std::vector<DiskFile> sample_files() {
  return {{"SETUP.EXE", bytes_of(48310, 1), kStamp}, {"GAME.ARJ", bytes_of(5000, 2), kStamp},
          {"EMPTY.TXT", {}, kStamp}, {"ONE.A01", bytes_of(1, 3), kStamp}};
}

uint16_t get16(const std::vector<uint8_t>& v, size_t at) { return static_cast<uint16_t>(v[at] | v[at + 1] << 8); }

// Sets FAT entry cluster of both FATs of an image of format f.
void set_fat(std::vector<uint8_t>& image, const DiskFormat& f, uint32_t cluster, uint32_t value) {
  // Both FAT copies: the first starts at sector 1, the second sectors_per_fat sectors later.
  for (size_t fat = 0; fat < 2; ++fat) {
    // FAT12 entries take 12 bits, so entry n starts at byte n * 3 / 2: entry 3 starts at byte 4
    // and takes its high nibble and all of byte 5.
    size_t at = (1 + fat * f.sectors_per_fat) * kSectorSize + cluster * 3 / 2;
    // An even entry takes the whole first byte and the low nibble of the next; that byte's high
    // nibble belongs to the following odd entry and is kept.
    if (cluster % 2 == 0) {
      image[at] = static_cast<uint8_t>(value);
      image[at + 1] = static_cast<uint8_t>((image[at + 1] & 0xF0) | (value >> 8));
    } else {
      image[at] = static_cast<uint8_t>((image[at] & 0x0F) | (value << 4));
      image[at + 1] = static_cast<uint8_t>(value >> 4);
    }
  }
}

TEST(DiskImage, EachFormatHasTheLayoutOfDosFormat) {
  // Boot sector fields as DOS writes them; what a fresh disk holds for files.
  const struct {
    const char* name;
    uint32_t image_bytes, data_bytes;
    uint8_t media;
  } cases[] = {{"360K", 368640, 362496, 0xFD}, {"720K", 737280, 730112, 0xF9},
               {"1.2M", 1228800, 1213952, 0xF9}, {"1.44M", 1474560, 1457664, 0xF0}};
  for (const auto& c : cases) {
    const DiskFormat* f = disk_format_named(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    std::string error;
    std::vector<uint8_t> image = fat12_image(*f, "DISK1", 0x12345678, kStamp, sample_files(), error);
    ASSERT_EQ(image.size(), c.image_bytes) << c.name << ": " << error;
    EXPECT_EQ(f->data_bytes(), c.data_bytes) << c.name;
    // Boot sector fields: bytes per sector at 11, total sectors at 19, media byte at 21, volume
    // label at 43 padded with spaces to 11, signature at 510.
    EXPECT_EQ(get16(image, 11), 512) << c.name;
    EXPECT_EQ(image[21], c.media) << c.name;
    EXPECT_EQ(get16(image, 19) * 512u, c.image_bytes) << c.name;
    EXPECT_EQ(image[510], 0x55);
    EXPECT_EQ(image[511], 0xAA);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 43, 11), "DISK1      ") << c.name;
    // FAT entry 0 repeats the media byte; both FATs are the same.
    size_t fat = 512, fat_bytes = size_t{f->sectors_per_fat} * 512;
    EXPECT_EQ(image[fat], c.media);
    EXPECT_EQ(0, std::memcmp(image.data() + fat, image.data() + fat + fat_bytes, fat_bytes)) << c.name;
  }
  EXPECT_EQ(disk_format_named("1440k"), disk_format_named("1.44M"));
  EXPECT_EQ(disk_format_named("2.88M"), nullptr);
}

TEST(DiskImage, WhatIsWrittenReadsBackInFolderOrder) {
  for (const DiskFormat& f : kDiskFormats) {
    std::string error;
    std::vector<DiskFile> files = sample_files();
    std::vector<uint8_t> image = fat12_image(f, "DISK7", 1, kStamp, files, error);
    Fat12Disk disk;
    ASSERT_TRUE(disk.open(image, error)) << f.name << ": " << error;
    EXPECT_EQ(disk.label(), "DISK7");
    ASSERT_EQ(disk.entries().size(), files.size()) << f.name;
    for (size_t i = 0; i < files.size(); ++i) {
      const DiskEntry& e = disk.entries()[i];
      EXPECT_EQ(e.name, files[i].name);
      EXPECT_EQ(e.dos_time, kStamp);
      std::vector<uint8_t> back;
      ASSERT_TRUE(disk.read(e, back, error)) << f.name << " " << e.name << ": " << error;
      EXPECT_EQ(back, files[i].bytes) << f.name << " " << e.name;
    }
    // Free space is the data area less the whole clusters the sample files take.
    EXPECT_EQ(disk.free_bytes(), f.data_bytes() - clusters_for_files(f, files) * f.cluster_bytes()) << f.name;
  }
}

TEST(DiskImage, WriterRefusesWhatDoesNotFit) {
  const DiskFormat& f = *disk_format_named("360K");
  std::string error;
  // A file of exactly the data area fits; one byte more is refused, and the error names the 360K
  // capacity.
  EXPECT_TRUE(fat12_image(f, "DISK1", 1, kStamp, {{"BIG.DAT", bytes_of(f.data_bytes(), 1), kStamp}}, error).size());
  EXPECT_TRUE(fat12_image(f, "DISK1", 1, kStamp, {{"BIG.DAT", bytes_of(f.data_bytes() + 1, 1), kStamp}}, error)
                  .empty());
  EXPECT_NE(error.find("holds 362496"), std::string::npos) << error;
  std::vector<DiskFile> many;
  for (int i = 0; i < 112; ++i) many.push_back({"F" + std::to_string(i) + ".TXT", {}, kStamp});
  EXPECT_TRUE(fat12_image(f, "DISK1", 1, kStamp, many, error).empty());  // 112 and the label: one too many
  EXPECT_NE(error.find("root folder"), std::string::npos) << error;
  // The file name TOO_LONG_NAME.TXT and the label "disk one" are refused as well.
  EXPECT_TRUE(fat12_image(f, "DISK1", 1, kStamp, {{"TOO_LONG_NAME.TXT", {}, kStamp}}, error).empty());
  EXPECT_TRUE(fat12_image(f, "disk one", 1, kStamp, {}, error).empty());
}

// A damaged or hostile image: the reader names the fault, reads nothing past
// the image and never follows a chain in circles.
TEST(DiskImage, ReaderRefusesBrokenChainsAndBootSectors) {
  const DiskFormat& f = *disk_format_named("720K");
  std::string error;
  // GAME.ARJ takes clusters 2 to 6 (5000 bytes in 1024-byte clusters).
  const std::vector<uint8_t> sound =
      fat12_image(f, "DISK1", 1, kStamp, {{"GAME.ARJ", bytes_of(5000, 2), kStamp}}, error);
  const struct {
    const char* name;
    uint32_t cluster, value;
    const char* says;
  } chains[] = {{"a loop back to the start", 4, 2, "loop"},
                {"a loop onto itself", 3, 3, "loop"},
                {"a cluster past the disk", 3, 2000, "leaves the disk"},
                {"the end two clusters early", 4, 0xFFF, "ends early"},
                {"a chain past the file's size", 6, 7, "goes on past"},
                {"a free cluster inside", 5, 0, "leaves the disk"}};
  for (const auto& c : chains) {
    std::vector<uint8_t> image = sound;
    set_fat(image, f, c.cluster, c.value);
    Fat12Disk disk;
    // Opening still succeeds; the broken chain is found only when the file is read.
    ASSERT_TRUE(disk.open(image, error)) << c.name;
    std::vector<uint8_t> back;
    EXPECT_FALSE(disk.read(disk.entries().at(0), back, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  const struct {
    const char* name;
    size_t at;
    uint8_t value;
  } boots[] = {{"sector size 0", 12, 0}, {"3 sectors a cluster", 13, 3}, {"no FATs", 16, 0},
               {"more sectors than the image", 20, 0x30}, {"no root folder", 17, 0}, {"a FAT too short", 22, 1}};
  for (const auto& b : boots) {
    std::vector<uint8_t> image = sound;
    image[b.at] = b.value;
    // The root entry count takes two bytes, so both are cleared.
    if (b.at == 17) image[18] = 0;
    Fat12Disk disk;
    EXPECT_FALSE(disk.open(image, error)) << b.name;
  }
  Fat12Disk disk;
  // An image cut to 10000 bytes while its boot sector still claims a full 720K disk; the error
  // gives the bytes it holds.
  EXPECT_FALSE(disk.open(std::vector<uint8_t>(sound.begin(), sound.begin() + 10000), error));
  EXPECT_NE(error.find("the image holds 10000 bytes"), std::string::npos) << error;
  EXPECT_FALSE(disk.open({}, error));
}

}  // namespace
}  // namespace kel::disk
