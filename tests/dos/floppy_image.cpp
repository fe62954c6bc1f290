/*
 * Builds a 360 KB FAT12 disk image in memory and writes it to a file. The boot sector gets its
 * parameter block and signature, and both FAT copies reserve clusters 0 and 1. Each entry then
 * takes the next cluster, marked as the end of its chain, so every file or folder fills exactly
 * one cluster. Folders are tracked with the slot for their next 32-byte entry: the root's slots
 * are in the fixed root area, and a folder's slots are in its own cluster after "." and "..".
 * Entries must list a parent before its children.
 */
#include "floppy_image.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace kel {

namespace {

// The 360 KB geometry: 512-byte sectors, 2 per cluster, one boot sector, two
// FATs of 2 sectors, 112 root entries (7 sectors), 720 sectors, media FDh.
constexpr size_t kSector = 512, kCluster = 1024;
// Byte offsets: FAT 1 follows the boot sector, FAT 2 starts at sector 3, the root (112 × 32 bytes
// = 7 sectors) at 5, and data at 12.
constexpr size_t kFat1 = 1 * kSector, kFat2 = 3 * kSector, kRoot = 5 * kSector, kData = 12 * kSector;
constexpr size_t kRootEntries = 112;

void put16(std::vector<uint8_t>& b, size_t at, unsigned v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

void set_fat(std::vector<uint8_t>& b, unsigned cluster, unsigned value) {
  for (size_t fat : {kFat1, kFat2}) {
    // FAT12 packs two 12-bit entries into 3 bytes, so entry n starts at byte n*3/2; cluster 3
    // starts at byte 4 and owns its high nibble and all of byte 5.
    size_t at = fat + cluster * 3 / 2;
    if (cluster & 1) {
      b[at] = static_cast<uint8_t>((b[at] & 0x0F) | ((value << 4) & 0xF0));
      b[at + 1] = static_cast<uint8_t>(value >> 4);
    } else {
      b[at] = static_cast<uint8_t>(value);
      // The high nibble of the next byte belongs to the odd neighbour and is kept.
      b[at + 1] = static_cast<uint8_t>((b[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
    }
  }
}

// Data clusters are numbered from 2, so cluster 2 sits at kData.
size_t cluster_at(unsigned cluster) { return kData + (cluster - 2) * kCluster; }

// A directory entry: the 8.3 name blank-padded, 1 January 2000 as its date.
void put_entry(std::vector<uint8_t>& b, size_t at, const std::string& name, uint8_t attribute, unsigned cluster,
               uint32_t size) {
  std::string base = name, ext;
  // "." and ".." keep their dots as the base name rather than splitting off an extension.
  if (size_t dot = name.find('.'); dot != std::string::npos && name != "." && name != "..") {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  if (base.size() > 8 || ext.size() > 3) throw std::runtime_error("not an 8.3 name: " + name);
  std::memset(&b[at], ' ', 11);
  std::memcpy(&b[at], base.data(), base.size());
  std::memcpy(&b[at + 8], ext.data(), ext.size());
  b[at + 11] = attribute;
  // The packed date is (year - 1980) << 9 | month << 5 | day; the time field stays zero.
  put16(b, at + 24, (20 << 9) | (1 << 5) | 1);
  put16(b, at + 26, cluster);
  put32(b, at + 28, size);
}

}  // namespace

void write_floppy_image(const std::string& path, const std::vector<FloppyEntry>& entries) {
  // Zeroed sectors leave unused FAT entries free and unused directory slots marked as the end of
  // the directory.
  std::vector<uint8_t> b(720 * kSector, 0);
  const uint8_t jump[] = {0xEB, 0x3C, 0x90};
  std::memcpy(&b[0], jump, 3);
  std::memcpy(&b[3], "KELTEST ", 8);
  put16(b, 11, kSector);
  b[13] = 2;         // sectors per cluster
  put16(b, 14, 1);   // reserved sectors
  b[16] = 2;         // FATs
  put16(b, 17, kRootEntries);
  put16(b, 19, 720);
  b[21] = 0xFD;
  put16(b, 22, 2);   // sectors per FAT
  put16(b, 24, 9);   // sectors per track
  put16(b, 26, 2);   // heads
  b[510] = 0x55;
  b[511] = 0xAA;
  // Entry 0 carries the media byte FDh in its low byte.
  set_fat(b, 0, 0xFFD);
  set_fat(b, 1, 0xFFF);

  struct Folder {
    std::string path;
    size_t entries_at;  // where its next entry goes
    size_t end;
  };
  std::vector<Folder> folders = {{"", kRoot, kRoot + kRootEntries * 32}};
  unsigned next_cluster = 2;
  for (const FloppyEntry& e : entries) {
    size_t slash = e.path.rfind('\\');
    std::string parent = slash == std::string::npos ? "" : e.path.substr(0, slash);
    std::string name = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
    Folder* folder = nullptr;
    for (Folder& f : folders)
      if (f.path == parent) folder = &f;
    // The parent must already be listed. The root holds 112 entries and a folder's cluster holds
    // 30 after "." and "..". A file over one cluster cannot fit in its single cluster.
    if (folder == nullptr || folder->entries_at == folder->end || e.contents.size() > kCluster)
      throw std::runtime_error("no room for " + e.path);
    unsigned cluster = next_cluster++;
    set_fat(b, cluster, 0xFFF);
    bool is_folder = (e.attribute & 0x10) != 0;
    put_entry(b, folder->entries_at, name, e.attribute, cluster, is_folder ? 0 : static_cast<uint32_t>(e.contents.size()));
    folder->entries_at += 32;
    size_t at = cluster_at(cluster);
    if (is_folder) {
      // A folder's end is its cluster start plus kCluster, which recovers its cluster number. A
      // parent at cluster 3 has end kData+2048, and (2048-1024)/1024+2 = 3. The root's number is
      // 0.
      unsigned parent_cluster = folder->path.empty() ? 0 : static_cast<unsigned>((folder->end - kCluster - kData) / kCluster + 2);
      put_entry(b, at, ".", 0x10, cluster, 0);
      put_entry(b, at + 32, "..", 0x10, parent_cluster, 0);
      // The new folder's own entries start after its "." and "..".
      folders.push_back({e.path, at + 64, at + kCluster});
    } else {
      std::memcpy(&b[at], e.contents.data(), e.contents.size());
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace kel
