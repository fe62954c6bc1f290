#include "image_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "arj_writer.h"
#include "format/dos_name.h"
#include "format/payload.h"
#include "compressor.h"
#include "host_read.h"
#include "image_inputs.h"
#include "staged_output.h"
#include "dos_engine.h"
#include "resources/shipped_catalog.h"
#include "session.h"

namespace kel::pack {
namespace {

constexpr int kMaxPrograms = 10;

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  put16(v, at, x & 0xFFFF);
  put16(v, at + 2, x >> 16);
}

bool fits_8_3(const std::string& name) { return dos_name_fits(name.data(), name.size()); }

// A payload record: the layout of a DOS find result, then the file's bytes.
void append_entry(std::vector<uint8_t>& image, const std::string& name, const std::vector<uint8_t>& bytes,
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

}  // namespace

std::vector<uint8_t> installer_engine(const std::string& code, uint32_t* locator_offset) {
  return installer_engine(std::vector<uint8_t>(kDosEngine, kDosEngine + kDosEngineSize), code, locator_offset);
}

std::vector<uint8_t> installer_engine(std::vector<uint8_t> image, const std::string& code, uint32_t* locator_offset) {
  if (image.size() < kMzHeaderRead || image[0] != 'M' || image[1] != 'Z') return {};
  // The engine keeps the locator's bytes free behind its relocation table, and
  // the payload follows its load image exactly.
  const uint32_t at = (image[24] | image[25] << 8) + 4u * (image[6] | image[7] << 8);
  uint32_t pages = image[4] | image[5] << 8, last = image[2] | image[3] << 8;
  uint32_t load_end = last == 0 ? pages * 512 : (pages - 1) * 512 + last;
  if (at + kLocatorSize > load_end || load_end != image.size()) return {};
  for (int i = 0; i < kLocatorSize; ++i) {
    if (image[at + i] != 0) return {};
  }
  put16(image, at, kLocatorFirstSignature);
  put16(image, at + 2, kLocatorSecondSignature);
  image[at + 4] = 'K';  // free bytes: the builder's mark
  image[at + 5] = 'L';
  image[at + kLocatorCode] = code.size() > 0 ? static_cast<uint8_t>(code[0]) : 0;
  image[at + kLocatorCode + 1] = code.size() > 1 ? static_cast<uint8_t>(code[1]) : 0;
  *locator_offset = at;
  return image;
}

int image_command(const ImageOptions& o) {
  if ((o.archives.empty() && o.beside.empty()) || o.output.empty()) {
    std::fprintf(stderr, "kelpack image: needs --output FILE and at least one archive (in it, or --beside it)\n");
    return kExitUsage;
  }
  if (o.archives.size() > kMaxPrograms) {
    std::fprintf(stderr, "kelpack image: %zu archives given; an image holds at most %d programs\n",
                 o.archives.size(), kMaxPrograms);
    return kExitDamage;
  }
  if (o.code.size() != 2) {
    std::fprintf(stderr, "kelpack image: the distribution code must be two characters, not \"%s\"\n",
                 o.code.c_str());
    return kExitUsage;
  }
  if (!image_inputs_sound(o)) return kExitDamage;
  std::vector<uint8_t> image;
  std::string error;
  if (!build_installer_image(o, image, error)) {
    std::fprintf(stderr, "kelpack image: %s\n", error.c_str());
    return kExitDamage;
  }
  StagedOutputs outputs;
  std::FILE* out = outputs.open(o.output, error);
  if (out != nullptr && std::fwrite(image.data(), 1, image.size(), out) != image.size())
    error = host_error(o.output, errno);
  if (!error.empty() || !outputs.commit(error)) {
    std::fprintf(stderr, "kelpack image: %s\n", error.c_str());
    return kExitDamage;
  }
  return kExitOk;
}

bool build_installer_image(const ImageOptions& o, std::vector<uint8_t>& image, std::string& error) {
  std::vector<uint8_t> catalog;
  std::string catalog_name = "INST_ENG.RSC";
  if (o.catalog.empty()) {
    catalog.assign(kShippedCatalog, kShippedCatalog + kShippedCatalogSize);
  } else {
    if (!read_host_file(o.catalog, catalog, error)) {
      error += " (the catalog)";
      return false;
    }
    if (catalog.size() > 65534) {
      error = o.catalog + ": a catalog holds at most 65534 bytes";
      return false;
    }
    catalog_name = std::filesystem::path(o.catalog).filename().string();
    for (char& c : catalog_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!fits_8_3(catalog_name)) catalog_name = "INST_ENG.RSC";
  }
  uint32_t now = dos_time_of(static_cast<int64_t>(std::time(nullptr)));

  // RESOURCE.ARJ: the catalog as its first member.
  std::vector<uint8_t> resource = main_header("RESOURCE.ARJ", "", 0, now);
  MemberRecord m;
  m.name = catalog_name;
  m.dos_time = now;
  m.original_size = static_cast<uint32_t>(catalog.size());
  m.crc = crc32(catalog.data(), catalog.size());
  std::vector<uint8_t> packed = compress(catalog.data(), catalog.size(), 1);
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

  uint32_t locator_at = 0;
  if (o.engine.empty()) {
    image = installer_engine(o.code, &locator_at);
  } else {
    std::vector<uint8_t> engine;
    if (read_host_file(o.engine, engine, error)) image = installer_engine(std::move(engine), o.code, &locator_at);
    if (image.empty()) {
      error = o.engine + ": not a DOS engine (an MZ file with room for the locator)";
      return false;
    }
  }
  put32(image, locator_at + kLocatorDirectoryOffset, static_cast<uint32_t>(image.size()));
  put16(image, locator_at + kLocatorEntryCount, static_cast<uint32_t>(o.archives.size() + 1));
  append_entry(image, "RESOURCE.ARJ", resource, now);
  for (const std::string& archive : o.archives) {
    std::vector<uint8_t> bytes;
    if (!read_host_file(archive, bytes, error)) return false;
    std::string name = std::filesystem::path(archive).filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!fits_8_3(name) || name == "RESOURCE.ARJ") {
      error = archive + ": a payload name must be a DOS 8.3 name other than RESOURCE.ARJ";
      return false;
    }
    append_entry(image, name, bytes, now);
  }
  return true;
}

}  // namespace kel::pack
