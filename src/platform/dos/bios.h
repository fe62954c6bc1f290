// The PC BIOS services of the DOS host: video (INT 10h), keyboard (INT 16h) and the BIOS data
// area at segment 0040h.
#pragma once

#include <cstdint>

namespace kel::dos {

constexpr uint16_t kBiosData = 0x0040;

void bios_set_mode(uint8_t mode);  // 00h
void bios_set_cursor_shape(uint16_t shape);  // 01h
void bios_set_cursor_position(uint8_t column, uint8_t row);  // 02h, page 0
void bios_teletype(uint8_t c);  // 0Eh, page 0

// Keyboard (INT 16h): the next key as scan code (high byte) and character.
uint16_t bios_read_key();  // 00h, waits
bool bios_peek_key(uint16_t& key);  // 01h: false when none is waiting

uint8_t bios_video_mode();  // 0040:0049
uint8_t bios_screen_columns();  // 0040:004A
uint16_t bios_cursor_shape();  // 0040:0060
bool bios_key_waiting();  // head 0040:001A differs from tail 0040:001C
uint32_t bios_ticks();  // 0040:006C

}  // namespace kel::dos
