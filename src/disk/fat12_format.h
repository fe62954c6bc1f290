// The four DOS floppy formats as DOS's FORMAT lays them out: 512-byte sectors,
// one boot sector, two FATs of 12-bit entries, the root folder, then the data
// clusters. The numbers are those of the BIOS parameter block DOS writes.
#pragma once

#include <cstdint>
#include <string>

namespace kel::disk {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kDirEntrySize = 32;

struct DiskFormat {
  const char* name;           // as users call it: "720K"
  uint16_t total_sectors;
  uint8_t sectors_per_cluster;
  uint16_t root_entries;
  uint8_t media;              // the media byte, in the BPB and FAT entry 0
  uint8_t sectors_per_fat;
  uint8_t sectors_per_track;
  uint8_t heads;

  uint32_t image_bytes() const { return uint32_t{total_sectors} * kSectorSize; }
  uint32_t cluster_bytes() const { return uint32_t{sectors_per_cluster} * kSectorSize; }
  uint32_t fat_start() const { return 1; }  // the boot sector before it
  uint32_t root_start() const { return fat_start() + 2u * sectors_per_fat; }
  uint32_t root_sectors() const { return (uint32_t{root_entries} * kDirEntrySize + kSectorSize - 1) / kSectorSize; }
  uint32_t data_start() const { return root_start() + root_sectors(); }
  uint32_t clusters() const { return (total_sectors - data_start()) / sectors_per_cluster; }
  // What a freshly formatted disk holds for files.
  uint32_t data_bytes() const { return clusters() * cluster_bytes(); }
  // The clusters a file of bytes takes.
  uint32_t clusters_for(uint64_t bytes) const {
    return static_cast<uint32_t>((bytes + cluster_bytes() - 1) / cluster_bytes());
  }
};

// 360K (5.25" DD), 720K (3.5" DD), 1.2M (5.25" HD), 1.44M (3.5" HD).
extern const DiskFormat kDiskFormats[4];

// The format a user names: "720K", "720k", "720", "1.44M", "1440K", "1.2M",
// "1200K", ... (upper or lower case); null when none.
const DiskFormat* disk_format_named(const std::string& name);

}  // namespace kel::disk
