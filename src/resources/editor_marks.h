// What DOS and Windows editors leave around a text that is no part of it: a UTF-8
// byte-order mark in front (Windows editors saving UTF-8), and DOS's end-of-file
// mark behind the last line (COPY CON and many DOS editors), where DOS's own TYPE
// and COPY stop reading.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kel {

constexpr char kDosEndOfFile = '\x1A';

// 3 when text begins with a UTF-8 byte-order mark, else 0.
inline size_t byte_order_mark(const char* text) {
  return static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
                 static_cast<uint8_t>(text[2]) == 0xBF
             ? 3
             : 0;
}

}  // namespace kel
