/*
 * Reads the PSP and the environment block through far reads, since neither lies in the data
 * segment. The start-up code must set dos_psp_segment first, and the environment's segment is
 * found at PSP:2Ch.
 */
#include "platform/dos/program_segment.h"

#include "platform/dos/far_memory.h"

extern "C" {
uint16_t dos_psp_segment = 0;
}

namespace kel::dos {

namespace {

uint16_t environment_segment() { return far_read16(dos_psp_segment, 0x2C); }

// The environment block holds at most 32 KB of variables.
constexpr uint16_t kEnvironmentLimit = 0x8000;

}  // namespace

uint16_t data_segment() {
  uint16_t segment;
  asm volatile("movw %%ds, %0" : "=r"(segment));
  return segment;
}

void command_tail(char* text128) {
  uint8_t length = far_read8(dos_psp_segment, 0x80);
  // The tail holds at most 126 characters before its CR, so this cap keeps text128 within its 128
  // bytes whatever the length byte says.
  if (length > 126) length = 126;
  uint16_t n = 0;
  for (; n < length; ++n) {
    char c = static_cast<char>(far_read8(dos_psp_segment, static_cast<uint16_t>(0x81 + n)));
    if (c == '\r') break;
    text128[n] = c;
  }
  text128[n] = 0;
}

bool environment_value(const char* name, char* value, uint16_t size) {
  uint16_t segment = environment_segment();
  if (segment == 0) return false;
  uint16_t at = 0;
  while (at < kEnvironmentLimit && far_read8(segment, at) != 0) {
    uint16_t i = 0;
    while (name[i] && far_read8(segment, static_cast<uint16_t>(at + i)) == static_cast<uint8_t>(name[i])) ++i;
    // The whole name must be followed by '=': looking up PATH skips PATHEXT=... because the byte
    // after PATH is 'E'.
    bool match = !name[i] && far_read8(segment, static_cast<uint16_t>(at + i)) == '=';
    if (match) {
      uint16_t from = static_cast<uint16_t>(at + i + 1);
      uint16_t n = 0;
      for (;; ++n) {
        // A value with no room for its NUL is reported as missing, not cut short.
        if (n >= size) return false;
        uint8_t c = far_read8(segment, static_cast<uint16_t>(from + n));
        value[n] = static_cast<char>(c);
        if (!c) return true;
      }
    }
    while (at < kEnvironmentLimit && far_read8(segment, at) != 0) ++at;
    ++at;
  }
  return false;
}

bool program_path(char* path, uint16_t size) {
  uint16_t segment = environment_segment();
  if (segment == 0) return false;
  uint16_t at = 0;
  while (at < kEnvironmentLimit && far_read8(segment, at) != 0) {
    while (at < kEnvironmentLimit && far_read8(segment, at) != 0) ++at;
    ++at;
  }
  ++at;  // the double NUL
  // The word after the double NUL counts the strings that follow, and a count of zero means no
  // path is given.
  if (far_read16(segment, at) < 1) return false;
  at = static_cast<uint16_t>(at + 2);
  for (uint16_t n = 0; n < size; ++n) {
    uint8_t c = far_read8(segment, static_cast<uint16_t>(at + n));
    path[n] = static_cast<char>(c);
    if (!c) return n > 0;
  }
  return false;
}

}  // namespace kel::dos
