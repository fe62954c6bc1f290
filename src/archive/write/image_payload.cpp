/*
 * Builds the installer image in order. installer_engine checks an MZ engine and fills in its
 * locator. start_payload_directory points the locator at a directory that begins at the image's
 * current end, so it must run before the entries are appended. append_payload_entry then adds each
 * record followed by its file's bytes. resource_archive makes the one-member RESOURCE.ARJ.
 */
#include "archive/write/image_payload.h"

#include <cstring>

#include "archive/write/arj_writer.h"
#include "encode/compressor.h"
#include "format/little_endian.h"
#include "format/payload.h"

namespace kel::pack {
namespace {

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) { put_le16(v.data() + at, x); }
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { put_le32(v.data() + at, x); }

}  // namespace

std::vector<uint8_t> installer_engine(std::vector<uint8_t> image, const std::string& code, uint32_t* locator_offset) {
  if (image.size() < kMzHeaderRead || image[0] != 'M' || image[1] != 'Z') return {};
  // The engine keeps the locator's bytes free behind its relocation table, and
  // the payload follows its load image exactly.
  const uint32_t at = payload_locator_offset(image.data());
  // These are the MZ header words for the page count (offset 4) and the bytes in the last page
  // (offset 2). For example, pages 3 and last 100 give 2*512+100 = 1124. A last of 0 means the
  // final page is full, which gives 1536.
  uint32_t pages = image[4] | image[5] << 8, last = image[2] | image[3] << 8;
  uint32_t load_end = last == 0 ? pages * 512 : (pages - 1) * 512 + last;
  // The file must be exactly its load image, with nothing after it, and the locator's bytes must
  // lie inside it and all be zero.
  if (at + kLocatorSize > load_end || load_end != image.size()) return {};
  for (int i = 0; i < kLocatorSize; ++i) {
    if (image[at + i] != 0) return {};
  }
  put16(image, at, kLocatorFirstSignature);
  put16(image, at + 2, kLocatorSecondSignature);
  image[at + 4] = 'K';  // free bytes: the builder's mark
  image[at + 5] = 'L';
  // A code shorter than two characters leaves zeros in the remaining bytes; only the first two
  // characters are kept.
  image[at + kLocatorCode] = code.size() > 0 ? static_cast<uint8_t>(code[0]) : 0;
  image[at + kLocatorCode + 1] = code.size() > 1 ? static_cast<uint8_t>(code[1]) : 0;
  *locator_offset = at;
  return image;
}

void start_payload_directory(std::vector<uint8_t>& image, uint32_t locator_offset, uint32_t entries) {
  put32(image, locator_offset + kLocatorDirectoryOffset, static_cast<uint32_t>(image.size()));
  put16(image, locator_offset + kLocatorEntryCount, entries);
}

void append_payload_entry(std::vector<uint8_t>& image, const std::string& name, const std::vector<uint8_t>& bytes,
                          uint32_t dos_time) {
  std::vector<uint8_t> record(kPayloadEntrySize, 0);
  record[kEntryAttribute] = 0x20;
  put16(record, kEntryTime, dos_time & 0xFFFF);
  put16(record, kEntryDate, dos_time >> 16);
  put32(record, kEntrySize, static_cast<uint32_t>(bytes.size()));
  std::memcpy(record.data() + kEntryName, name.data(), name.size());
  image.insert(image.end(), record.begin(), record.end());
  image.insert(image.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> resource_archive(const std::string& catalog_name, const std::vector<uint8_t>& catalog,
                                      uint32_t now) {
  std::vector<uint8_t> resource = main_header("RESOURCE.ARJ", "", 0, now);
  MemberRecord m;
  m.name = catalog_name;
  m.dos_time = now;
  m.original_size = static_cast<uint32_t>(catalog.size());
  m.crc = crc32(catalog.data(), catalog.size());
  std::vector<uint8_t> packed = compress(catalog.data(), catalog.size(), 1);
  // Method 1 is used only when compression produced output that is strictly smaller. Otherwise the
  // catalog is stored unchanged under MemberRecord's default method 0.
  if (!packed.empty() && packed.size() < catalog.size()) {
    m.method = 1;
  } else {
    packed = catalog;
  }
  m.packed_size = static_cast<uint32_t>(packed.size());
  std::vector<uint8_t> h = member_header(m);
  resource.insert(resource.end(), h.begin(), h.end());
  resource.insert(resource.end(), packed.begin(), packed.end());
  resource.insert(resource.end(), kEndOfArchive.begin(), kEndOfArchive.end());
  return resource;
}

}  // namespace kel::pack
