// The PC's text video memory, the BIOS video services and the BIOS data area.
#pragma once

#include <cstdint>

namespace kel::platform {

#if KEL_HOST_DOS
// The DOS host draws into one page and shows it in the real video memory; the
// cells past the page go nowhere. The page lies beside the decoders' ring, in
// the segment reached through GS, since the one data segment's room is the heap's.
constexpr int kVideoMemoryBytes = 4096;
using VideoByte = __attribute__((address_space(256))) uint8_t;
#else
constexpr int kVideoMemoryBytes = 32768;  // one 32 KiB text segment
using VideoByte = uint8_t;
#endif
constexpr uint8_t kModeNotText = 0xFF;    // reported when no usable text screen exists

// Video memory at segment 0xB800 (modes 1 to 3) or 0xB000 (mode 7); both are this buffer.
VideoByte* video_memory();

// BIOS data area.
uint8_t bios_video_mode();        // 0040:0049
uint8_t bios_screen_columns();    // 0040:004A
uint16_t bios_cursor_shape();     // 0040:0060
void bios_cursor_position(int& column, int& row);

// INT 10h.
void bios_set_mode(uint8_t mode);                   // 00h: clears the screen
void bios_set_cursor_shape(uint16_t shape);         // 01h
void bios_set_cursor_position(int column, int row); // 02h, page 0
void bios_teletype(uint8_t c);                      // 0Eh

// From now on the screen shows video memory (the installer's screen is up).
void video_take_over();
bool video_shown();

// Sends the screen to the backend when it is shown.
void console_present();
// Hands the terminal to a child program and back.
void console_suspend();
void console_resume();
// Ends the session with the terminal; called on every exit.
void console_shutdown();

// Puts the video state back as at power-on (tests).
void video_reset();

}  // namespace kel::platform
