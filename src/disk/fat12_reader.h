// Reads a FAT12 floppy image: its BIOS parameter block, the root folder and the
// files in it. The image is outside input: every field is checked against the
// image's own size before it is used, and a cluster chain that leaves the disk,
// ends early or runs in a loop is refused, never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::disk {

struct DiskEntry {
  std::string name;        // "SETUP.EXE"; a folder's name as it stands
  uint8_t attribute = 0;   // 0x10 a folder, 0x08 the volume label
  uint32_t dos_time = 0;   // DOS time low, DOS date high
  uint32_t size = 0;
  uint16_t first_cluster = 0;
  bool folder() const { return (attribute & 0x10) != 0; }
};

class Fat12Disk {
 public:
  // Takes the image's bytes; false, with the reason in error, when they are no
  // FAT12 disk this reader can read.
  bool open(std::vector<uint8_t> image, std::string& error);

  const std::string& label() const { return label_; }
  uint8_t media() const { return media_; }
  uint32_t total_bytes() const { return uint32_t{total_sectors_} * bytes_per_sector_; }
  uint32_t free_bytes() const;
  // The root folder's files and folders, in the order the folder holds them
  // (the order DOS's directory search gives); the label and deleted entries left out.
  const std::vector<DiskEntry>& entries() const { return entries_; }
  // A file's bytes; false, with the reason, when its cluster chain is broken.
  bool read(const DiskEntry& entry, std::vector<uint8_t>& bytes, std::string& error) const;

 private:
  uint32_t fat_entry(uint32_t cluster) const;
  bool read_root(std::string& error);

  std::vector<uint8_t> image_;
  uint16_t bytes_per_sector_ = 0;
  uint8_t sectors_per_cluster_ = 0;
  uint16_t reserved_sectors_ = 0;
  uint8_t fats_ = 0;
  uint16_t root_entries_ = 0;
  uint16_t total_sectors_ = 0;
  uint8_t media_ = 0;
  uint16_t sectors_per_fat_ = 0;
  uint32_t data_start_ = 0;  // in sectors
  uint32_t clusters_ = 0;    // data clusters: 2 .. clusters_ + 1
  std::string label_;
  std::vector<DiskEntry> entries_;
};

// True when the bytes look like a FAT12 floppy image (a boot sector with a
// plausible BPB, the size of a whole disk): the test for "is this a disk image".
bool looks_like_disk_image(const std::vector<uint8_t>& bytes);

}  // namespace kel::disk
