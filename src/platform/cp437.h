// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>

namespace kel::platform {

// The Unicode character that shows a code page 437 byte on screen.
char32_t cp437_to_unicode(uint8_t byte);
// The code page 437 byte for a Unicode character; 0 when it has none.
uint8_t unicode_to_cp437(char32_t code_point);

}  // namespace kel::platform
