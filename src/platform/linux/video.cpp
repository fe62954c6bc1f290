#include "platform/video.h"

#include <cstring>

#include "platform/linux/console_backend.h"
#include "platform/linux/cp437.h"

namespace kel::platform {
namespace {

constexpr int kRows = 25;

struct VideoState {
  uint8_t memory[kVideoMemoryBytes];
  bool mode_read = false;
  uint8_t mode = 3;
  uint8_t columns = 80;
  uint16_t cursor_shape = 0x0607;
  int cursor_column = 0;
  int cursor_row = 0;
  bool shown = false;
  bool pending_cr = false;  // teletype to standard output: CR LF becomes the host's LF
};

VideoState g_video = [] {
  VideoState v{};
  for (int i = 0; i < kVideoMemoryBytes; i += 2) {
    v.memory[i] = ' ';
    v.memory[i + 1] = 0x07;
  }
  return v;
}();

void ensure_mode_read() {
  if (g_video.mode_read) return;
  g_video.mode_read = true;
  g_video.mode = console_backend().initial_video_mode();
  g_video.columns = (g_video.mode == 0 || g_video.mode == 1) ? 40 : 80;
}

void clear_cells(uint8_t attribute) {
  for (int i = 0; i < kVideoMemoryBytes; i += 2) {
    g_video.memory[i] = ' ';
    g_video.memory[i + 1] = attribute;
  }
}

void scroll_up() {
  int row_bytes = g_video.columns * 2;
  std::memmove(g_video.memory, g_video.memory + row_bytes, static_cast<size_t>(row_bytes) * (kRows - 1));
  uint8_t* last = g_video.memory + row_bytes * (kRows - 1);
  for (int i = 0; i < row_bytes; i += 2) last[i] = ' ';
}

void flush_stdout_byte(char c) { console_backend().write_stdout(&c, 1); }

// A teletype character on the host's standard output. Bytes 128 to 255 are code
// page 437 characters; sent raw, 128 to 159 are control codes to an 8-bit terminal
// (155 starts an escape sequence) and the rest are not UTF-8. They are written as
// the characters the PC shows, as on the screen.
void teletype_to_stdout(uint8_t c) {
  char utf8[3];
  console_backend().write_stdout(utf8, static_cast<size_t>(cp437_to_utf8(c, utf8)));
}

}  // namespace

uint8_t* video_memory() { return g_video.memory; }

uint8_t bios_video_mode() {
  ensure_mode_read();
  return g_video.mode;
}

uint8_t bios_screen_columns() {
  ensure_mode_read();
  return g_video.columns;
}

uint16_t bios_cursor_shape() { return g_video.cursor_shape; }

void bios_cursor_position(int& column, int& row) {
  column = g_video.cursor_column;
  row = g_video.cursor_row;
}

void bios_set_mode(uint8_t mode) {
  ensure_mode_read();
  g_video.mode = mode;
  g_video.columns = (mode == 0 || mode == 1) ? 40 : 80;
  clear_cells(0x07);
  g_video.cursor_column = g_video.cursor_row = 0;
}

void bios_set_cursor_shape(uint16_t shape) { g_video.cursor_shape = shape; }

void bios_set_cursor_position(int column, int row) {
  g_video.cursor_column = column;
  g_video.cursor_row = row;
}

void bios_teletype(uint8_t c) {
  if (!g_video.shown) {
    if (g_video.pending_cr) {
      g_video.pending_cr = false;
      if (c != '\n') flush_stdout_byte('\r');
    }
    if (c == '\r') {
      g_video.pending_cr = true;
      return;
    }
    teletype_to_stdout(c);
    return;
  }
  int columns = bios_screen_columns();
  int& col = g_video.cursor_column;
  int& row = g_video.cursor_row;
  switch (c) {
    case '\r':
      col = 0;
      break;
    case '\n':
      ++row;
      break;
    case '\b':
      if (col > 0) --col;
      break;
    case 7:
      break;
    default: {
      long offset = 2L * (static_cast<long>(row) * columns + col);
      if (offset >= 0 && offset + 1 < kVideoMemoryBytes) g_video.memory[offset] = c;
      if (++col >= columns) {
        col = 0;
        ++row;
      }
    }
  }
  if (row >= kRows) {
    scroll_up();
    row = kRows - 1;
  }
}

void video_take_over() { g_video.shown = true; }
bool video_shown() { return g_video.shown; }

void console_present() {
  if (!g_video.shown) return;
  ScreenImage image{g_video.memory, bios_screen_columns(), kRows, g_video.mode,
                    g_video.cursor_column, g_video.cursor_row, g_video.cursor_shape};
  console_backend().present(image);
}

void console_suspend() {
  console_present();
  console_backend().suspend();
}

void console_resume() {
  console_backend().resume();
  // The program that ran may have left the screen in another state (on Linux: the
  // terminal resized): the next look at the video mode asks again.
  g_video.mode_read = false;
  console_present();
}

void console_shutdown() {
  if (g_video.pending_cr) {
    g_video.pending_cr = false;
    flush_stdout_byte('\r');
  }
  console_present();
  console_backend().shutdown();
}

void video_reset() {
  clear_cells(0x07);
  g_video.mode_read = false;
  g_video.cursor_shape = 0x0607;
  g_video.cursor_column = g_video.cursor_row = 0;
  g_video.shown = false;
  g_video.pending_cr = false;
}

}  // namespace kel::platform
