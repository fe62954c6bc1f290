// kelpack image: an installer image (MZ stub, PayloadLocator, payload directory).
#pragma once

#include <string>
#include <vector>

namespace kel::pack {

struct ImageOptions {
  std::string output;
  std::string code = "ZQ";
  std::string catalog;  // empty: the shipped INST_ENG.RSC
  std::vector<std::string> archives;
  bool force = false;  // write even when the archives or the catalog break the installer's rules
};

int image_command(const ImageOptions& options);

// The MZ load image: a tiny DOS program that prints one line, with room for the
// PayloadLocator behind its (empty) relocation table. Its size is a multiple of 16.
std::vector<uint8_t> mz_stub(const std::string& code, uint32_t* locator_offset);

}  // namespace kel::pack
