/*
 * Reads a floppy image held in memory. open takes the BPB from the boot sector, bounds it against
 * floppy limits and the image's size, derives where data starts and how many clusters there are,
 * refuses anything not FAT12, then has read_root gather the root folder. read walks a file's chain
 * through fat_entry in the first FAT, checking each cluster before copying it.
 * looks_like_disk_image adds a size and signature test in front of a full open.
 */
#include "fat12_reader.h"

#include <algorithm>
#include <cstring>

namespace kel::disk {
namespace {

// Callers keep at + 1 (at + 3 for get32) inside v: BPB fields lie in the first 512 bytes open
// demands, entry fields inside a 32-byte entry read_root has bounded.
uint16_t get16(const std::vector<uint8_t>& v, size_t at) { return static_cast<uint16_t>(v[at] | v[at + 1] << 8); }
uint32_t get32(const std::vector<uint8_t>& v, size_t at) { return get16(v, at) | uint32_t{get16(v, at + 2)} << 16; }

// Zero is refused, so a cluster size of 0 never reaches the divisions by sectors_per_cluster_.
bool power_of_two(uint32_t x) { return x != 0 && (x & (x - 1)) == 0; }

// An 8.3 name from a folder entry's eleven bytes: "SETUP   EXE" -> "SETUP.EXE".
std::string entry_name(const uint8_t* raw, bool label) {
  std::string base(reinterpret_cast<const char*>(raw), 8), ext(reinterpret_cast<const char*>(raw + 8), 3);
  // A label has no dot: its three extension bytes join the base before blanks are trimmed, so
  // "DISK1" padded to eleven bytes gives "DISK1".
  if (label) base += ext, ext.clear();
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  // The first byte is escaped because 0xE5 there marks a deleted entry.
  if (!base.empty() && static_cast<uint8_t>(base[0]) == 0x05) base[0] = static_cast<char>(0xE5);  // DOS's escape
  return ext.empty() ? base : base + "." + ext;
}

}  // namespace

// Entries and label are cleared first, so a failed open leaves none from an earlier image.
bool Fat12Disk::open(std::vector<uint8_t> image, std::string& error) {
  image_ = std::move(image);
  entries_.clear();
  label_.clear();
  if (image_.size() < 512) {
    error = "too short for a disk image (" + std::to_string(image_.size()) + " bytes)";
    return false;
  }
  bytes_per_sector_ = get16(image_, 11);
  sectors_per_cluster_ = image_[13];
  reserved_sectors_ = get16(image_, 14);
  fats_ = image_[16];
  root_entries_ = get16(image_, 17);
  total_sectors_ = get16(image_, 19);
  media_ = image_[21];
  sectors_per_fat_ = get16(image_, 22);
  // Each limit keeps later arithmetic sound: nonzero power-of-two sizes divide safely, and nonzero
  // counts keep the layout from collapsing.
  if (bytes_per_sector_ < 128 || bytes_per_sector_ > 4096 || !power_of_two(bytes_per_sector_) ||
      !power_of_two(sectors_per_cluster_) || reserved_sectors_ == 0 || fats_ == 0 || fats_ > 4 ||
      root_entries_ == 0 || sectors_per_fat_ == 0 || total_sectors_ == 0 || media_ < 0xF0) {
    error = "no FAT boot sector (its BIOS parameter block is not one of a floppy disk)";
    return false;
  }
  // Rounded up in 64 bits: 224 entries of 32 bytes over 512-byte sectors give 14 sectors.
  uint64_t root_sectors = (uint64_t{root_entries_} * 32 + bytes_per_sector_ - 1) / bytes_per_sector_;
  uint64_t data_start = reserved_sectors_ + uint64_t{fats_} * sectors_per_fat_ + root_sectors;
  // With the whole disk inside the image and data starting before its end, the cluster count below
  // cannot underflow.
  if (uint64_t{total_sectors_} * bytes_per_sector_ > image_.size() || data_start >= total_sectors_) {
    error = "the disk's BIOS parameter block names " + std::to_string(total_sectors_) + " sectors of " +
            std::to_string(bytes_per_sector_) + " bytes; the image holds " + std::to_string(image_.size()) + " bytes";
    return false;
  }
  data_start_ = static_cast<uint32_t>(data_start);
  // For 1.44M: 1 reserved + 2 × 9 FAT + 14 root sectors put data at 33, giving (2880 − 33) / 1 =
  // 2847 clusters.
  clusters_ = (total_sectors_ - data_start_) / sectors_per_cluster_;
  // FAT12: fewer than 4085 clusters, and a FAT long enough for all of them.
  if (clusters_ >= 4085 || uint64_t{sectors_per_fat_} * bytes_per_sector_ < (uint64_t{clusters_} + 2) * 3 / 2 + 1) {
    error = "not a FAT12 disk (" + std::to_string(clusters_) + " clusters)";
    return false;
  }
  return read_root(error);
}

bool Fat12Disk::read_root(std::string& error) {
  size_t root = size_t{reserved_sectors_ + size_t{fats_} * sectors_per_fat_} * bytes_per_sector_;
  for (uint32_t i = 0; i < root_entries_; ++i) {
    size_t at = root + size_t{i} * 32;
    if (at + 32 > image_.size()) {
      error = "the root folder runs past the image's end";
      return false;
    }
    const uint8_t* raw = image_.data() + at;
    // A zero first byte ends the folder's used entries.
    if (raw[0] == 0x00) break;  // no entry follows
    if (raw[0] == 0xE5) continue;  // deleted
    uint8_t attribute = raw[11];
    // Tested before the label bit, since long-name pieces carry it too.
    if ((attribute & 0x0F) == 0x0F) continue;  // a piece of a long name
    if (attribute & 0x08) {
      if (label_.empty()) label_ = entry_name(raw, true);
      continue;
    }
    DiskEntry e;
    e.name = entry_name(raw, false);
    e.attribute = attribute;
    e.dos_time = get32(image_, at + 22);
    e.first_cluster = get16(image_, at + 26);
    e.size = get32(image_, at + 28);
    entries_.push_back(e);
  }
  return true;
}

uint32_t Fat12Disk::fat_entry(uint32_t cluster) const {
  // Entries are 12 bits packed in pairs: cluster 2 sits at byte 3, low 12 bits; cluster 3 at byte
  // 4, high 12 bits.
  size_t at = size_t{reserved_sectors_} * bytes_per_sector_ + cluster * 3 / 2;  // inside the first FAT (checked at open)
  uint32_t pair = image_[at] | uint32_t{image_[at + 1]} << 8;
  return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

uint32_t Fat12Disk::free_bytes() const {
  uint32_t free = 0;
  // Entries 0 and 1 hold no data cluster.
  for (uint32_t c = 2; c < clusters_ + 2; ++c)
    if (fat_entry(c) == 0) ++free;
  return free * sectors_per_cluster_ * bytes_per_sector_;
}

bool Fat12Disk::read(const DiskEntry& entry, std::vector<uint8_t>& bytes, std::string& error) const {
  bytes.clear();
  const uint32_t cluster_bytes = uint32_t{sectors_per_cluster_} * bytes_per_sector_;
  // Clusters rounded up: 1000 bytes in 512-byte clusters take 2; an empty file takes none and
  // returns no bytes.
  const uint64_t needed = (uint64_t{entry.size} + cluster_bytes - 1) / cluster_bytes;
  // Bounds the loop and the reserve by the disk's own size.
  if (needed > clusters_) {
    error = entry.name + ": " + std::to_string(entry.size) + " bytes, more than the disk holds";
    return false;
  }
  bytes.reserve(entry.size);
  uint32_t cluster = entry.first_cluster;
  std::vector<bool> seen(clusters_ + 2, false);
  // Every step of a sound chain takes the file on by one cluster, so a chain
  // longer than the file's clusters is a loop or damage; it is never followed further.
  for (uint64_t taken = 0; taken < needed; ++taken) {
    // Values of 0xFF8 and above end a chain, so meeting one before the file is complete means it
    // ends early.
    if (cluster < 2 || cluster >= clusters_ + 2) {
      error = entry.name + ": its cluster chain " +
              (cluster >= 0xFF8 ? std::string("ends early") : "leaves the disk (cluster " + std::to_string(cluster) + ")");
      return false;
    }
    if (seen[cluster]) {
      error = entry.name + ": its cluster chain runs in a loop (cluster " + std::to_string(cluster) + " again)";
      return false;
    }
    seen[cluster] = true;
    size_t at = (size_t{data_start_} + size_t{cluster - 2} * sectors_per_cluster_) * bytes_per_sector_;
    // The last cluster gives only the remainder: 1000 bytes come as 512 then 488.
    size_t n = static_cast<size_t>(std::min<uint64_t>(cluster_bytes, entry.size - bytes.size()));
    if (at + n > image_.size()) {
      error = entry.name + ": cluster " + std::to_string(cluster) + " lies past the image's end";
      return false;
    }
    bytes.insert(bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(at),
                 image_.begin() + static_cast<std::ptrdiff_t>(at + n));
    cluster = fat_entry(cluster);
  }
  // After the file's last cluster the chain must end; an empty file has no chain to check.
  if (needed > 0 && cluster < 0xFF8) {
    error = entry.name + ": its cluster chain goes on past the file's size (a loop, or another file's clusters)";
    return false;
  }
  return true;
}

bool looks_like_disk_image(const std::vector<uint8_t>& bytes) {
  // Cheap tests first; open then gets its own copy, since it takes the image by value.
  if (bytes.size() < 512 || bytes.size() % 512 != 0 || bytes[510] != 0x55 || bytes[511] != 0xAA) return false;
  Fat12Disk disk;
  std::string error;
  return disk.open(bytes, error);
}

}  // namespace kel::disk
