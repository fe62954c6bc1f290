// The message catalog: numbered texts parsed in place from the catalog file.
#pragma once

#include <cstdint>

namespace kel {

constexpr int kCatalogEntries = 60;

struct MessageCatalog {
  int16_t count = 0;
  struct Entry {
    int16_t number;
    const char* text;
  } entries[kCatalogEntries];
};
extern MessageCatalog g_catalog;

// Rewrites the NUL-terminated catalog text in place and fills the index.
void parse_message_catalog(char* text);
// The text of the first entry numbered number, or null.
const char* message_text(int16_t number);

// Empties the index (tests).
void catalog_reset();

}  // namespace kel
