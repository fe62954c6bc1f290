// The screen of the platform interface, on DOS itself. The console draws into
// one page beside the decoders' ring (the core addresses its cells through
// GS-relative pointers); it is shown in the real video memory whenever the installer looks
// for a key or the progress indicator moves, so the screen is current whenever
// the user can see a change.
#include "platform/dos/bios.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/test_hooks.h"
#include "platform/video.h"

namespace kel::platform {

namespace {

__attribute__((section(".ring_segment"))) VideoByte g_page[kVideoMemoryBytes];
bool g_shown = false;

uint16_t video_segment() { return dos::bios_video_mode() == 7 ? 0xB000 : 0xB800; }

void blank_page() {
  for (int i = 0; i < kVideoMemoryBytes; i += 2) {
    g_page[i] = ' ';
    g_page[i + 1] = 0x07;
  }
}

}  // namespace

VideoByte* video_memory() { return g_page; }

uint8_t bios_video_mode() { return dos::bios_video_mode(); }
uint8_t bios_screen_columns() { return dos::bios_screen_columns(); }
uint16_t bios_cursor_shape() { return dos::bios_cursor_shape(); }

void bios_cursor_position(int& column, int& row) {
  uint16_t position = dos::far_read16(dos::kBiosData, 0x50);  // page 0
  column = position & 0xFF;
  row = position >> 8;
}

void bios_set_mode(uint8_t mode) {
  dos::bios_set_mode(mode);
  blank_page();
}

void bios_set_cursor_shape(uint16_t shape) { dos::bios_set_cursor_shape(shape); }

void bios_set_cursor_position(int column, int row) {
  dos::bios_set_cursor_position(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void bios_teletype(uint8_t c) { dos::bios_teletype(c); }

void video_take_over() {
  // The page's segment is not cleared at start as the data segment's zero-filled
  // data is. In mode 7, where no mode is set, the clear screen covers 4000 of its
  // bytes; the rest would go to video memory as found.
  if (!g_shown) blank_page();
  g_shown = true;
}
bool video_shown() { return g_shown; }

void console_present() {
  if (!g_shown) return;
  // Whole words: video memory takes a cell (character and attribute) at once.
  uint16_t segment = video_segment();
  for (uint16_t i = 0; i < kVideoMemoryBytes; i = static_cast<uint16_t>(i + 2))
    dos::far_write16(segment, i, static_cast<uint16_t>(g_page[i] | (g_page[i + 1] << 8)));
}

void console_suspend() {}
void console_resume() {}
void console_shutdown() { dos::test_hooks_finish(); }
void video_reset() {}

}  // namespace kel::platform
