#include "image_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
  std::vector<uint8_t> resource = resource_archive(catalog_name, catalog, now);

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
  start_payload_directory(image, locator_at, static_cast<uint32_t>(o.archives.size() + 1));
  append_payload_entry(image, "RESOURCE.ARJ", resource, now);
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

}  // namespace kel::pack
