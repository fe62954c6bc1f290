// kelpack extract of an installer image: its parts as files, so that an image
// can be taken apart, its catalog translated and its archives packed anew.
#pragma once

#include <string>
#include <vector>

#include "checks/archive_test.h"

namespace kel::pack {

// Writes into directory (mapped as drive C:) the message catalog (RESOURCE.ARJ's
// first member, under its own name, extracted as the installer loads it) and each
// program archive as NAME.ARJ, byte for byte as the image at image_dos (the host
// file image) carries it. kExitOk, or kExitDamage with a message.
int extract_image_parts(const std::string& image, const std::string& image_dos, const std::vector<Part>& parts,
                        const std::string& directory);

}  // namespace kel::pack
