// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>

namespace kel::platform {

// The Unicode character that shows a code page 437 byte on screen.
char32_t cp437_to_unicode(uint8_t byte);
// The UTF-8 bytes of a code page 437 byte's character, in out (3 bytes at most);
// returns how many.
int cp437_to_utf8(uint8_t byte, char out[3]);
// The code page 437 byte for a Unicode character; 0 when it has none.
uint8_t unicode_to_cp437(char32_t code_point);

}  // namespace kel::platform
