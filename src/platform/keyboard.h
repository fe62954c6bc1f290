// The BIOS keyboard buffer and DOS character input without echo (INT 21h 07h).
#pragma once

#include <cstdint>

namespace kel::platform {

// True when the keyboard buffer holds a character (head differs from tail).
bool bios_key_waiting();
// Takes the next character; an extended key gives 0 and then its scan code.
// Only called when a character is waiting; 0 when none is.
uint8_t dos_read_char();

// Blocks until a key is waiting or no key can come any more; shows the screen first.
void keyboard_wait();
// True when no key is waiting and none can ever arrive (input at its end).
bool keyboard_exhausted();

// Backends put keys here: 1 to 255 as characters, 256 + scan code for extended keys.
void keyboard_push(int key_code);
void keyboard_reset();

// BIOS tick count (INT 1Ah 00h).
uint32_t bios_ticks();

}  // namespace kel::platform
