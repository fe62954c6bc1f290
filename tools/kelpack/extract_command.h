// kelpack extract: an archive extracted exactly as the installer installs it.
#pragma once

#include <string>

namespace kel::pack {

int extract_command(const std::string& file, const std::string& directory);

}  // namespace kel::pack
