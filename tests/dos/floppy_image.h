// A 360 KB FAT12 floppy image holding a few files and folders, for DOSBox to
// mount as a real DOS disk: there the DOS attributes (read-only) are what the
// disk says, whoever runs DOSBox, as they are on a PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct FloppyEntry {
  std::string path;      // DOS 8.3 names, '\' between them; a folder's parent comes first
  std::string contents;  // a file's bytes (at most 1 KB)
  uint8_t attribute = 0x20;  // 0x10: a folder
};

// Writes the image of a freshly formatted disk with the entries to path.
void write_floppy_image(const std::string& path, const std::vector<FloppyEntry>& entries);

}  // namespace kel
