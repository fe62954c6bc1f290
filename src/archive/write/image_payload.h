// The installer image's payload as the builder writes it: the DOS engine with its
// PayloadLocator filled in, the RESOURCE.ARJ that carries the message catalog,
// and the payload directory's records, each followed by its file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

// The MZ load image of a build of the DOS engine (an MZ file without payload,
// with the locator's 14 bytes free behind its relocation table) with its
// PayloadLocator filled in (signatures and distribution code; the directory is
// the caller's); empty when it is not one. The payload directory follows the
// engine's bytes.
std::vector<uint8_t> installer_engine(std::vector<uint8_t> engine, const std::string& code, uint32_t* locator_offset);

// Points the locator at locator_offset to a directory of entries records that
// begins at the image's end.
void start_payload_directory(std::vector<uint8_t>& image, uint32_t locator_offset, uint32_t entries);

// Appends a payload record (the layout of a DOS find result) and the file's bytes.
void append_payload_entry(std::vector<uint8_t>& image, const std::string& name, const std::vector<uint8_t>& bytes,
                          uint32_t dos_time);

// RESOURCE.ARJ: the catalog, named catalog_name, as its one member (packed with
// method 1 when that is smaller).
std::vector<uint8_t> resource_archive(const std::string& catalog_name, const std::vector<uint8_t>& catalog,
                                      uint32_t dos_time);

}  // namespace kel::pack
