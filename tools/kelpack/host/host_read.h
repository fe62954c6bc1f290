// Reading a whole host file that kelpack was given (a script, a catalog, an
// archive): only regular files, so a folder or a FIFO is refused rather than
// read as empty or waited on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

// False with "path: reason" in error when path is no regular file that can be
// opened for reading (checked before the installer's layer names it by its DOS
// path, so the user reads the host path and the reason).
bool host_file_readable(const std::string& path, std::string& error);

// False with "path: reason" in error when the file cannot be read.
bool read_host_file(const std::string& path, std::vector<uint8_t>& out, std::string& error);

}  // namespace kel::pack
