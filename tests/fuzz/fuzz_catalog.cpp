// Catalogs of any bytes: the parser stays inside the block and the index inside
// its 60 entries; lookups and colour sets read only what the parse left.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/colour_sets.h"
#include "console/screen.h"
#include "resources/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> block(data, data + size);
  block.push_back('\0');
  kel::parse_message_catalog(block.data());
  for (int i = 0; i < kel::g_catalog.count; ++i) {
    const char* t = kel::g_catalog.entries[i].text;
    if (t < block.data() || t >= block.data() + block.size()) __builtin_trap();
  }
  kel::ColourSet set = kel::kBuiltInColourSet;
  kel::load_colour_set(set, 98);
  kel::load_colour_set(set, 1);
  return 0;
}
