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
  if (o.archives.empty() || o.output.empty()) {
    std::fprintf(stderr, "kelpack image: needs --output FILE and at least one archive\n");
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
  std::vector<uint8_t> catalog;
  std::string catalog_name = "INST_ENG.RSC";
  if (o.catalog.empty()) {
    catalog.assign(kShippedCatalog, kShippedCatalog + kShippedCatalogSize);
  } else {
    std::string error;
    if (!read_host_file(o.catalog, catalog, error)) {
      std::fprintf(stderr, "kelpack image: %s (the catalog)\n", error.c_str());
      return kExitDamage;
    }
    if (catalog.size() > 65534) {
      std::fprintf(stderr, "kelpack image: %s: a catalog holds at most 65534 bytes\n", o.catalog.c_str());
      return kExitDamage;
    }
    catalog_name = std::filesystem::path(o.catalog).filename().string();
    for (char& c : catalog_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!fits_8_3(catalog_name)) catalog_name = "INST_ENG.RSC";
  }
  uint32_t now = dos_time_of(static_cast<int64_t>(std::time(nullptr)));

  // RESOURCE.ARJ: the catalog as its first member.
  std::vector<uint8_t> resource = resource_archive(catalog_name, catalog, now);

  uint32_t locator_at = 0;
  std::vector<uint8_t> image;
  if (o.engine.empty()) {
    image = installer_engine(o.code, &locator_at);
  } else {
    std::vector<uint8_t> engine;
    std::string error;
    if (read_host_file(o.engine, engine, error)) image = installer_engine(std::move(engine), o.code, &locator_at);
    if (image.empty()) {
      std::fprintf(stderr, "kelpack image: %s: not a DOS engine (an MZ file with room for the locator)\n",
                   o.engine.c_str());
      return kExitDamage;
    }
  }
  start_payload_directory(image, locator_at, static_cast<uint32_t>(o.archives.size() + 1));
  append_payload_entry(image, "RESOURCE.ARJ", resource, now);
  for (const std::string& archive : o.archives) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_host_file(archive, bytes, error)) {
      std::fprintf(stderr, "kelpack image: %s\n", error.c_str());
      return kExitDamage;
    }
    std::string name = std::filesystem::path(archive).filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!fits_8_3(name) || name == "RESOURCE.ARJ") {
      std::fprintf(stderr, "kelpack image: %s: a payload name must be a DOS 8.3 name other than RESOURCE.ARJ\n",
                   archive.c_str());
      return kExitDamage;
    }
    append_payload_entry(image, name, bytes, now);
  }
  StagedOutputs outputs;
  std::string error;
  std::FILE* out = outputs.open(o.output, error);
  if (out != nullptr && std::fwrite(image.data(), 1, image.size(), out) != image.size())
    error = host_error(o.output, errno);
  if (!error.empty() || !outputs.commit(error)) {
    std::fprintf(stderr, "kelpack image: %s\n", error.c_str());
    return kExitDamage;
  }
  return kExitOk;
}

}  // namespace kel::pack
