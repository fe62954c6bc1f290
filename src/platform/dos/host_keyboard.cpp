// The keyboard and the clock of the platform interface, on DOS itself: the
// BIOS keyboard buffer's head and tail, keys read from the BIOS as DOS
// character input without echo gives them (0 and the scan code for an
// extended key), and the BIOS tick count. Keys come from the BIOS rather than
// from DOS so that DOS never sees a Ctrl-C: a break (Ctrl-C, Ctrl-Break) is
// given as Esc (breaks.h).
#include "platform/dos/bios.h"
#include "platform/dos/breaks.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/test_hooks.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace kel::platform {

namespace {

// The scan code of an extended key, given at the next read.
uint8_t g_scan_code = 0;

constexpr uint8_t kEscape = 27;
constexpr uint8_t kControlC = 3;

}  // namespace

bool bios_key_waiting() {
  if (dos::test_hooks_active()) return dos::test_key_waiting();
  return g_scan_code != 0 || dos::break_pending() || dos::bios_key_waiting();
}

uint8_t dos_read_char() {
  if (dos::test_hooks_active()) return dos::test_read_char();
  if (g_scan_code != 0) {
    uint8_t scan = g_scan_code;
    g_scan_code = 0;
    return scan;
  }
  if (dos::break_pending()) {
    dos::break_taken();
    return kEscape;
  }
  if (!dos::bios_key_waiting()) return 0;
  uint16_t key = dos::bios_read_key();
  auto character = static_cast<uint8_t>(key & 0xFF);
  auto scan = static_cast<uint8_t>(key >> 8);
  // Ctrl-C, or the zero word a Ctrl-Break leaves in the buffer.
  if (character == kControlC || key == 0) return kEscape;
  if (character == 0) g_scan_code = scan;
  return character;
}

void keyboard_wait() {
  console_present();
  if (dos::test_hooks_active()) dos::test_wait_for_key();
  // A wait never spins the processor away from other programs: each look at the
  // keyboard that finds nothing gives the time slice back.
  while (!bios_key_waiting() && !keyboard_exhausted()) dos::release_time_slice();
}

bool keyboard_exhausted() {
  // A keyboard can always deliver another key; a key file cannot once read.
  return dos::test_hooks_active() && !dos::test_keys_left();
}

void keyboard_push(int) {}
void keyboard_reset() {}

uint32_t bios_ticks() { return dos::bios_ticks(); }

}  // namespace kel::platform
