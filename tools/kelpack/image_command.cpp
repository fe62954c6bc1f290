#include "image_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/write/arj_writer.h"
#include "archive/write/image_payload.h"
#include "format/dos_name.h"
#include "host/host_read.h"
#include "checks/image_inputs.h"
#include "host/staged_output.h"
#include "dos_engine.h"
#include "resources/shipped_catalog.h"
#include "host/session.h"

namespace kel::pack {
namespace {

constexpr int kMaxPrograms = 10;

bool fits_8_3(const std::string& name) { return dos_name_fits(name.data(), name.size()); }

}  // namespace

std::vector<uint8_t> installer_engine(const std::string& code, uint32_t* locator_offset) {
  return installer_engine(std::vector<uint8_t>(kDosEngine, kDosEngine + kDosEngineSize), code, locator_offset);
}

namespace {

// The options that need no file: kExitOk when they hold.
int options_sound(const ImageOptions& o) {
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
  return kExitOk;
}

// The catalog the image carries (the shipped one unless --catalog) and the name
// it has in RESOURCE.ARJ. False, with error, when it cannot be read or is too large.
bool read_catalog(const ImageOptions& o, std::vector<uint8_t>& catalog, std::string& catalog_name,
                  std::string& error) {
  catalog_name = "INST_ENG.RSC";
  if (o.catalog.empty()) {
    catalog.assign(kShippedCatalog, kShippedCatalog + kShippedCatalogSize);
    return true;
  }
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
  return true;
}

// The image's beginning: the DOS engine (the built-in one unless --engine) with
// the distribution code; locator_at receives where its locator lies. Empty, with
// error, when --engine names no DOS engine.
std::vector<uint8_t> engine_of(const ImageOptions& o, uint32_t& locator_at, std::string& error) {
  std::vector<uint8_t> image;
  if (o.engine.empty()) return installer_engine(o.code, &locator_at);
  std::vector<uint8_t> engine;
  if (read_host_file(o.engine, engine, error)) image = installer_engine(std::move(engine), o.code, &locator_at);
  if (image.empty()) error = o.engine + ": not a DOS engine (an MZ file with room for the locator)";
  return image;
}

// Appends each program archive to the image's payload under its file name.
bool append_archives(const ImageOptions& o, std::vector<uint8_t>& image, uint32_t now, std::string& error) {
  for (const std::string& archive : o.archives) {
    std::vector<uint8_t> bytes;
    if (!read_host_file(archive, bytes, error)) return false;
    std::string name = std::filesystem::path(archive).filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!fits_8_3(name) || name == "RESOURCE.ARJ") {
      error = archive + ": a payload name must be a DOS 8.3 name other than RESOURCE.ARJ";
      return false;
    }
    append_payload_entry(image, name, bytes, now);
  }
  return true;
}

// Writes the image to output, staged beside it until it is whole.
bool write_image(const std::string& output, const std::vector<uint8_t>& image, std::string& error) {
  StagedOutputs outputs;
  std::FILE* out = outputs.open(output, error);
  if (out != nullptr && std::fwrite(image.data(), 1, image.size(), out) != image.size())
    error = host_error(output, errno);
  return error.empty() && outputs.commit(error);
}

}  // namespace

bool build_installer_image(const ImageOptions& o, std::vector<uint8_t>& image, std::string& error) {
  std::vector<uint8_t> catalog;
  std::string catalog_name;
  if (!read_catalog(o, catalog, catalog_name, error)) return false;
  uint32_t now = dos_time_of(static_cast<int64_t>(std::time(nullptr)));

  // RESOURCE.ARJ: the catalog as its first member.
  std::vector<uint8_t> resource = resource_archive(catalog_name, catalog, now);

  uint32_t locator_at = 0;
  image = engine_of(o, locator_at, error);
  if (image.empty()) return false;
  start_payload_directory(image, locator_at, static_cast<uint32_t>(o.archives.size() + 1));
  append_payload_entry(image, "RESOURCE.ARJ", resource, now);
  return append_archives(o, image, now, error);
}

int image_command(const ImageOptions& o) {
  if (int status = options_sound(o); status != kExitOk) return status;
  if (!image_inputs_sound(o)) return kExitDamage;
  std::vector<uint8_t> image;
  std::string error;
  if (!build_installer_image(o, image, error) || !write_image(o.output, image, error)) {
    std::fprintf(stderr, "kelpack image: %s\n", error.c_str());
    return kExitDamage;
  }
  return kExitOk;
}

}  // namespace kel::pack
