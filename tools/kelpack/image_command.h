// kelpack image: an installer image (the DOS engine, PayloadLocator, payload directory).
#pragma once

#include <string>
#include <vector>

#include "archive/write/image_payload.h"
#include "checks/image_inputs.h"

namespace kel::pack {

int image_command(const ImageOptions& options);

// The image's bytes, for inputs image_inputs_sound() has accepted. False, with
// the reason in error, when an input cannot be read after all.
bool build_installer_image(const ImageOptions& options, std::vector<uint8_t>& image, std::string& error);

// The MZ load image: the installer's DOS engine with its PayloadLocator filled in
// (signatures and distribution code; the directory is the caller's). The payload
// directory follows the engine's bytes.
std::vector<uint8_t> installer_engine(const std::string& code, uint32_t* locator_offset);
// With another build of the engine: archive/write/image_payload.h.

}  // namespace kel::pack
