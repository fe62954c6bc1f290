// What kelpack test and kelpack check share, and list reads too: an installer
// image's payload records, and every member of an archive decoded against its
// CRC-32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kel::pack {

// One payload record of an installer image.
struct Part {
  std::string name;
  uint32_t offset;
  uint32_t size;
};
// The payload records of an installer image, or false when the file is no image.
bool payload_of(const std::string& dos_path, std::vector<Part>& parts, std::string& code);
// Decodes every member of one archive (all its volumes) and prints each fault;
// returns their number.
int test_archive(const std::string& dos_path, int32_t start);

}  // namespace kel::pack
