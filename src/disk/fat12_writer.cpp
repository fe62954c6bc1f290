#include "fat12_writer.h"

#include <cstring>

#include "format/dos_name.h"

namespace kel::disk {
namespace {

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  put16(v, at, x & 0xFFFF);
  put16(v, at + 2, x >> 16);
}

// The boot sector's code, from offset 0x3E: started from this disk, it says so
// and waits for a key, then asks the BIOS to try the next boot device (INT 19h).
// The message begins at 0x61, which the code loads as 0x7C61.
const uint8_t kBootCode[] = {
    0xFA,              // cli
    0xFC,              // cld
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xD8,        // mov ds, ax
    0x8E, 0xD0,        // mov ss, ax
    0xBC, 0x00, 0x7C,  // mov sp, 0x7C00
    0xFB,              // sti
    0xBE, 0x61, 0x7C,  // mov si, message
    0xAC,              // next: lodsb
    0x84, 0xC0,        // test al, al
    0x74, 0x09,        // jz done
    0xB4, 0x0E,        // mov ah, 0x0E (teletype)
    0xBB, 0x07, 0x00,  // mov bx, 7
    0xCD, 0x10,        // int 0x10
    0xEB, 0xF2,        // jmp next
    0x31, 0xC0,        // done: xor ax, ax
    0xCD, 0x16,        // int 0x16 (wait for a key)
    0xCD, 0x19,        // int 0x19
};
constexpr size_t kBootCodeAt = 0x3E;
constexpr size_t kBootMessageAt = 0x61;
constexpr char kBootMessage[] = "\r\nNot a start-up disk: take it out and press a key\r\n";
static_assert(kBootCodeAt + sizeof kBootCode == kBootMessageAt);
static_assert(kBootMessageAt + sizeof kBootMessage <= 510);

// An 8.3 name as a folder entry holds it: eight and three characters, blank-filled.
void put_name(std::vector<uint8_t>& v, size_t at, const std::string& name) {
  std::memset(v.data() + at, ' ', 11);
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::memcpy(v.data() + at, base.data(), base.size());
  std::memcpy(v.data() + at + 8, ext.data(), ext.size());
}

void write_boot_sector(std::vector<uint8_t>& image, const DiskFormat& f, const std::string& label, uint32_t serial) {
  image[0] = 0xEB;  // jmp short 0x3E; nop
  image[1] = 0x3C;
  image[2] = 0x90;
  std::memcpy(image.data() + 3, "MSDOS5.0", 8);  // what DOS's own FORMAT writes; some readers look for it
  put16(image, 11, kSectorSize);
  image[13] = f.sectors_per_cluster;
  put16(image, 14, 1);  // reserved sectors: the boot sector
  image[16] = 2;        // FATs
  put16(image, 17, f.root_entries);
  put16(image, 19, f.total_sectors);
  image[21] = f.media;
  put16(image, 22, f.sectors_per_fat);
  put16(image, 24, f.sectors_per_track);
  put16(image, 26, f.heads);
  // hidden sectors (28) and the 32-bit sector count (32) stay 0 on a floppy
  image[36] = 0x00;  // BIOS drive number: the first floppy
  image[38] = 0x29;  // the extended BPB follows: serial, label, file system
  put32(image, 39, serial);
  std::memset(image.data() + 43, ' ', 11);
  std::memcpy(image.data() + 43, label.data(), label.size());
  std::memcpy(image.data() + 54, "FAT12   ", 8);
  std::memcpy(image.data() + kBootCodeAt, kBootCode, sizeof kBootCode);
  std::memcpy(image.data() + kBootMessageAt, kBootMessage, sizeof kBootMessage);
  image[510] = 0x55;
  image[511] = 0xAA;
}

void set_fat_entry(std::vector<uint8_t>& image, size_t fat, uint32_t cluster, uint32_t value) {
  size_t at = fat + cluster * 3 / 2;
  if (cluster % 2 == 0) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>((image[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
  } else {
    image[at] = static_cast<uint8_t>((image[at] & 0x0F) | ((value << 4) & 0xF0));
    image[at + 1] = static_cast<uint8_t>(value >> 4);
  }
}

bool plain_label(const std::string& label) {
  if (label.empty() || label.size() > 11) return false;
  for (char c : label)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

uint32_t clusters_for_files(const DiskFormat& format, const std::vector<DiskFile>& files) {
  uint32_t n = 0;
  for (const DiskFile& file : files) n += format.clusters_for(file.bytes.size());
  return n;
}

std::vector<uint8_t> fat12_image(const DiskFormat& f, const std::string& label, uint32_t serial, uint32_t dos_time,
                                 const std::vector<DiskFile>& files, std::string& error) {
  if (!plain_label(label)) {
    error = "the volume label \"" + label + "\" is not 1 to 11 letters and digits";
    return {};
  }
  if (root_entries_for(files.size()) > f.root_entries) {
    error = std::to_string(files.size()) + " files; a " + f.name + " disk's root folder holds " +
            std::to_string(f.root_entries - 1) + " beside its label";
    return {};
  }
  uint32_t needed = clusters_for_files(f, files);
  if (needed > f.clusters()) {
    error = "the files take " + std::to_string(uint64_t{needed} * f.cluster_bytes()) + " bytes; a " + f.name +
            " disk holds " + std::to_string(f.data_bytes());
    return {};
  }
  for (const DiskFile& file : files) {
    if (!dos_name_fits(file.name.data(), file.name.size()) || file.name.find_first_of("*?") != std::string::npos) {
      error = file.name + ": not a DOS 8.3 name";
      return {};
    }
  }
  std::vector<uint8_t> image(f.image_bytes(), 0);
  write_boot_sector(image, f, label, serial);
  const size_t fat_bytes = size_t{f.sectors_per_fat} * kSectorSize;
  const size_t root = size_t{f.root_start()} * kSectorSize;
  const size_t data = size_t{f.data_start()} * kSectorSize;
  const size_t fat = size_t{f.fat_start()} * kSectorSize;
  set_fat_entry(image, fat, 0, 0xF00u | f.media);
  set_fat_entry(image, fat, 1, 0xFFF);

  put_name(image, root, label);
  image[root + 11] = 0x08;  // the volume label
  put16(image, root + 22, dos_time & 0xFFFF);
  put16(image, root + 24, dos_time >> 16);
  uint32_t cluster = 2;
  for (size_t i = 0; i < files.size(); ++i) {
    const DiskFile& file = files[i];
    size_t entry = root + (i + 1) * kDirEntrySize;
    put_name(image, entry, file.name);
    image[entry + 11] = 0x20;  // archive: a file as DOS's COPY leaves it
    put16(image, entry + 22, file.dos_time & 0xFFFF);
    put16(image, entry + 24, file.dos_time >> 16);
    put32(image, entry + 28, static_cast<uint32_t>(file.bytes.size()));
    uint32_t count = f.clusters_for(file.bytes.size());
    if (count == 0) continue;  // an empty file has no cluster
    put16(image, entry + 26, cluster);
    if (!file.bytes.empty())
      std::memcpy(image.data() + data + size_t{cluster - 2} * f.cluster_bytes(), file.bytes.data(), file.bytes.size());
    for (uint32_t k = 0; k < count; ++k, ++cluster) set_fat_entry(image, fat, cluster, k + 1 == count ? 0xFFF : cluster + 1);
  }
  std::memcpy(image.data() + fat + fat_bytes, image.data() + fat, fat_bytes);  // the second FAT
  return image;
}

}  // namespace kel::disk
