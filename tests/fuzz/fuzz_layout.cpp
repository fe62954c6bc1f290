// Texts of any bytes through the message formatting and layout: never a write
// outside the buffers or video memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    kel::init_video();
    return true;
  }();
  (void)ready;
  if (size < 4) return 0;
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  char out[64];
  const char* a = text.c_str();
  kel::format_message(out, sizeof out, a, {a, "x", nullptr, a});
  kel::layout_text(a, data[0], static_cast<int16_t>(data[1] % 90), static_cast<int16_t>(data[2] % 30),
                   static_cast<int16_t>(data[3] % 100), 12);
  kel::layout_lines(a, static_cast<int16_t>(data[3] % 100));
  kel::print_at(static_cast<int16_t>(data[1]), static_cast<int16_t>(data[2]), a, {a, a});
  return 0;
}
