/*
 * Converts archive text byte by byte for the terminal: control bytes become kControlShownAs, and
 * every other byte becomes the UTF-8 bytes of its code page 437 character.
 */
#include "host/shown_text.h"

#include <cstdint>
#include <cstring>

#include "console/screen.h"
#include "platform/linux/cp437.h"

namespace kel::pack {

std::string shown(const char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    char utf8[3];
    if (is_control_byte(c))
      out += kControlShownAs;
    else
      out.append(utf8, static_cast<size_t>(platform::cp437_to_utf8(c, utf8)));
  }
  return out;
}

std::string shown(const char* text) { return shown(text, std::strlen(text)); }

}  // namespace kel::pack
