/*
 * Parses a catalog message of hex numbers, separated by any non-hex bytes, into the set's
 * attribute bytes in order. Parsing stops at the text's end or after ten values.
 */
#include "console/colour_sets.h"

#include "resources/catalog.h"

namespace kel {

void load_colour_set(ColourSet& colour_set, int16_t number) {
  const char* text = message_text(number);
  if (text == nullptr) return;
  uint16_t value = 0;
  int stored = 0;
  while (stored < 10) {
    char c = *text++;
    int digit = (c >= '0' && c <= '9') ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
    if (digit >= 0) {
      value = static_cast<uint16_t>(value * 16 + digit);
      continue;
    }
    // A zero value such as "00" is never stored, so the next number takes its slot. Example: "1E
    // 70" stores 0x1E and 0x70.
    if (value != 0) {
      colour_set.attribute[stored++] = static_cast<uint8_t>(value);
      value = 0;
    }
    if (c == '\0') return;
  }
}

}  // namespace kel
