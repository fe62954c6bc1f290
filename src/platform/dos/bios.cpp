/*
 * Wraps the PC BIOS video (INT 10h) and keyboard (INT 16h) services and reads the BIOS data area
 * through far memory. Each video call puts the function number in the high byte of AX, and the
 * keyboard calls return scan code and character together in one word.
 */
#include "platform/dos/bios.h"

#include "platform/dos/far_memory.h"

namespace kel::dos {

namespace {

void video_bios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  // Some video BIOSes do not keep BP (they scroll through it).
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory", "si", "di");
}

}  // namespace

void bios_set_mode(uint8_t mode) { video_bios(mode, 0, 0, 0); }

void bios_set_cursor_shape(uint16_t shape) { video_bios(0x0100, 0, shape, 0); }

void bios_set_cursor_position(uint8_t column, uint8_t row) {
  // DH is the row and DL the column: row 2, column 5 gives DX 0x0205.
  video_bios(0x0200, 0, 0, static_cast<uint16_t>((row << 8) | column));
}

void bios_teletype(uint8_t c) { video_bios(static_cast<uint16_t>(0x0E00 | c), 0x0007, 0, 0); }

uint16_t bios_read_key() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory");
  return ax;
}

bool bios_peek_key(uint16_t& key) {
  uint16_t ax = 0x0100;
  bool none;
  // Function 01h sets ZF when no key waits; a waiting key stays in the buffer for bios_read_key.
  asm volatile("int $0x16" : "=@ccz"(none), "+a"(ax) : : "memory");
  key = ax;
  return !none;
}

uint8_t bios_video_mode() { return far_read8(kBiosData, 0x49); }
uint8_t bios_screen_columns() { return far_read8(kBiosData, 0x4A); }
uint16_t bios_cursor_shape() { return far_read16(kBiosData, 0x60); }
bool bios_key_waiting() { return far_read16(kBiosData, 0x1A) != far_read16(kBiosData, 0x1C); }

uint32_t bios_ticks() {
  // The timer interrupt may change the count between the two halves: read
  // until two reads agree.
  for (;;) {
    // If the count is 0x0000FFFF when low is read and then ticks to 0x00010000, high reads 1 and
    // the low re-read differs, so the loop reads again instead of returning 0x0001FFFF.
    uint16_t low = far_read16(kBiosData, 0x6C);
    uint16_t high = far_read16(kBiosData, 0x6E);
    if (far_read16(kBiosData, 0x6C) == low) return (static_cast<uint32_t>(high) << 16) | low;
  }
}

}  // namespace kel::dos
