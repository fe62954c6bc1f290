// kelpack image: an installer image (the DOS engine, PayloadLocator, payload directory).
#pragma once

#include <string>
#include <vector>

namespace kel::pack {

struct ImageOptions {
  std::string output;
  std::string code = "ZQ";
  std::string catalog;  // empty: the shipped INST_ENG.RSC
  std::string engine;   // empty: the DOS engine built with kelpack
  std::vector<std::string> archives;  // carried in the payload
  // Archives shipped beside the image (a set of volumes by its first): the
  // installer offers the *.ARJ it finds beside itself, so they are checked as
  // the payload's are but not carried; an image may then carry only the catalog.
  std::vector<std::string> beside;
  std::string command = "image";  // the command that reports what is wrong with them
  bool force = false;  // write even when the archives or the catalog break the installer's rules
};

int image_command(const ImageOptions& options);

// The image's bytes, for inputs image_inputs_sound() has accepted. False, with
// the reason in error, when an input cannot be read after all.
bool build_installer_image(const ImageOptions& options, std::vector<uint8_t>& image, std::string& error);

// The MZ load image: the installer's DOS engine with its PayloadLocator filled in
// (signatures and distribution code; the directory is the caller's). The payload
// directory follows the engine's bytes.
std::vector<uint8_t> installer_engine(const std::string& code, uint32_t* locator_offset);
// The same with another build of the engine (an MZ file without payload, with
// the locator's 14 bytes free behind its relocation table); empty when it is
// not one.
std::vector<uint8_t> installer_engine(std::vector<uint8_t> engine, const std::string& code, uint32_t* locator_offset);

}  // namespace kel::pack
