// What the file-reading fuzz targets share: a temporary folder mapped as drive A:,
// and the fuzz input written there as a file.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/crc.h"
#include "platform/drives.h"

namespace kel::fuzzing {

inline const std::string& drive_a_folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kel-fuzz-XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    platform::drives_reset();
    platform::drives_map('A', d);
    make_crc_table();
    return d;
  }();
  return dir;
}

// Writes the bytes to A:\name; false when the file cannot be written.
inline bool write_on_drive_a(const char* name, const uint8_t* data, size_t size) {
  std::string path = drive_a_folder() + "/" + name;
  // Tests run before may have mapped the drives afresh since the folder was made.
  platform::drives_map('A', drive_a_folder());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

}  // namespace kel::fuzzing
