// The keyboard and the clock of the platform interface, on DOS itself: the
// BIOS keyboard buffer's head and tail, DOS character input without echo, and
// the BIOS tick count.
#include "platform/dos/bios.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/test_hooks.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace kel::platform {

bool bios_key_waiting() {
  if (dos::test_hooks_active()) return dos::test_key_waiting();
  return dos::bios_key_waiting();
}

uint8_t dos_read_char() {
  if (dos::test_hooks_active()) return dos::test_read_char();
  return dos::read_char_no_echo();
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
