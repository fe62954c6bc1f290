// Floppy disk images of any bytes, as kelpack list, test and check read them:
// the boot sector's parameters, the root folder and every file's cluster chain.
// Never a read outside the image, never a hang on a chain that runs in circles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/fat12_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::disk::Fat12Disk disk;
  std::string error;
  if (!disk.open(std::vector<uint8_t>(data, data + size), error)) return 0;
  (void)disk.free_bytes();
  std::vector<uint8_t> bytes;
  for (const kel::disk::DiskEntry& e : disk.entries()) {
    if (disk.read(e, bytes, error) && bytes.size() != e.size) __builtin_trap();
  }
  return 0;
}
