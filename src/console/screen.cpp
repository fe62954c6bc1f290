/*
 * Drives the text screen through the shared state g_screen. init_video must run first: it picks
 * the video segment and active colour set from the BIOS mode. write_text then stores characters at
 * output_position, clipped to the text window. write_teletype prints through the BIOS before the
 * menu screen exists, and read_key and wait_key read the keyboard. screen_reset restores the
 * built-in sets and a fresh state.
 */
#include "console/screen.h"

#include "platform/keyboard.h"
#include "platform/video.h"

namespace kel {

ColourSet g_colour_set = kBuiltInColourSet;
ColourSet g_monochrome_set = kBuiltInMonochromeSet;
ScreenState g_screen;

namespace {

void store_cell(uint32_t offset, uint8_t character, uint8_t attribute) {
  // Text that runs past the page goes on into video memory, never past its end.
  if (offset + 1 >= static_cast<uint32_t>(platform::kVideoMemoryBytes)) return;
  platform::VideoByte* memory = platform::video_memory();
  memory[offset] = character;
  memory[offset + 1] = attribute;
}

}  // namespace

int init_video() {
  uint8_t mode = platform::bios_video_mode();
  // Colour modes 1 to 3 are set again through the BIOS; mode 7 uses the monochrome set, and any
  // other mode fails with -1.
  if (mode >= 1 && mode <= 3) {
    platform::bios_set_mode(mode);
    g_screen.video_segment = 0xB800;
    g_screen.active = &g_colour_set;
  } else if (mode == 7) {
    g_screen.video_segment = 0xB000;
    g_screen.active = &g_monochrome_set;
  } else {
    write_teletype("Illegal video mode");
    return -1;
  }
  g_screen.video_origin = 0;
  platform::video_take_over();
  g_screen.screen_rows = 25;
  g_screen.screen_columns = platform::bios_screen_columns();
  set_cursor_shape(kCursorHidden);
  set_cursor(0, 25);
  clear_screen(0);
  set_colour_role(0);
  return 0;
}

// The role is taken modulo 10, so any value indexes the ten attributes.
void set_colour_role(uint16_t role) { g_screen.attribute = g_screen.active->attribute[role % 10]; }

void clear_screen(uint16_t role) {
  uint8_t attribute = g_screen.active->attribute[role % 10];
  uint32_t cells = static_cast<uint32_t>(g_screen.screen_columns) * g_screen.screen_rows;
  for (uint32_t i = 0; i < cells; ++i) store_cell(g_screen.video_origin + 2 * i, ' ', attribute);
}

void set_cursor(int16_t column, int16_t row) {
  // Only the high side is clamped: row 25 on a 25-row screen becomes 24. Column 5, row 2 on 80
  // columns gives output_position = origin + 330.
  if (column >= g_screen.screen_columns) column = static_cast<int16_t>(g_screen.screen_columns - 1);
  if (row >= g_screen.screen_rows) row = static_cast<int16_t>(g_screen.screen_rows - 1);
  g_screen.cursor_column = static_cast<uint8_t>(column);
  g_screen.cursor_row = static_cast<uint8_t>(row);
  g_screen.output_position =
      g_screen.video_origin + 2u * (static_cast<uint32_t>(g_screen.cursor_row) * g_screen.screen_columns +
                                    g_screen.cursor_column);
  platform::bios_set_cursor_position(g_screen.cursor_column, g_screen.cursor_row);
}

void set_cursor_shape(uint16_t shape) { platform::bios_set_cursor_shape(shape); }

void write_text(const char* text) {
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
    uint8_t c = *p;
    // The byte after the escape is taken modulo 10, so byte 3 selects role 3; an escape at the
    // very end ends the text.
    if (c == 8) {  // colour escape
      if (p[1] == 0) return;
      ++p;
      g_screen.attribute = g_screen.active->attribute[*p % 10];
    } else if (c == 9) {  // tab, measured from the last cursor placement
      // Writing characters moves output_position but not cursor_column, so stops count from
      // set_cursor. Column 3 goes to 8, and column 8 stays at 8.
      set_cursor(static_cast<int16_t>((g_screen.cursor_column + 7) & ~7), g_screen.cursor_row);
    } else if (c == 10) {
      set_cursor(0, static_cast<int16_t>(g_screen.cursor_row + 1));
    } else {
      if (is_control_byte(c)) c = kControlShownAs;
      // If the last placement was on the last column, the character starts the next row instead.
      if (g_screen.cursor_column == g_screen.screen_columns - 1)
        set_cursor(0, static_cast<int16_t>(g_screen.cursor_row + 1));
      // The clip test uses the cell's own column and row, so a text running past a row's end is
      // clipped where it lands.
      uint32_t cell = (g_screen.output_position - g_screen.video_origin) / 2;
      uint32_t column = cell % g_screen.screen_columns, row = cell / g_screen.screen_columns;
      if (column >= g_screen.clip_left && column < g_screen.clip_right && row >= g_screen.clip_top &&
          row < g_screen.clip_bottom)
        store_cell(g_screen.output_position, c, g_screen.attribute);
      g_screen.output_position += 2;
    }
  }
}

int write_teletype(const char* text) {
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
    uint8_t c = *p;
    // The BIOS teletype needs a carriage return before each line feed.
    if (c == 10) platform::bios_teletype(13);
    else if (is_control_byte(c)) c = kControlShownAs;
    platform::bios_teletype(c);
    g_screen.teletype_at_line_start = c == 10;
  }
  return 0;
}

int write_teletype_line_start(const char* text) {
  // A newline is added only when the last byte was no line end and this text neither is empty nor
  // starts with its own.
  if (!g_screen.teletype_at_line_start && text[0] != '\0' && text[0] != '\n') write_teletype("\n");
  return write_teletype(text);
}

uint16_t read_key() {
  if (!platform::bios_key_waiting()) {
    platform::console_present();
    // read_key never blocks: with no key waiting it presents the console and returns 0.
    return 0;
  }
  uint8_t c = platform::dos_read_char();
  if (c != 0) return c;
  // An extended key comes as 0 and then its code, returned as 256 plus the code.
  return static_cast<uint16_t>(256 + platform::dos_read_char());
}

uint16_t wait_key() {
  for (;;) {
    if (uint16_t key = read_key()) return key;
    // 27 is Esc, so callers handle a keyboard that can never deliver another key as Escape.
    if (platform::keyboard_exhausted()) return 27;
    platform::keyboard_wait();
  }
}

uint8_t screen_char(int column, int row) {
  return platform::video_memory()[g_screen.video_origin + 2 * (row * g_screen.screen_columns + column)];
}

uint8_t screen_attribute(int column, int row) {
  return platform::video_memory()[g_screen.video_origin + 2 * (row * g_screen.screen_columns + column) + 1];
}

void set_text_window(int16_t column, int16_t row, int16_t width, int16_t height) {
  // The clip fields are bytes, so each edge is clamped to 0–255.
  auto clamp = [](int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); };
  g_screen.clip_left = clamp(column);
  g_screen.clip_top = clamp(row);
  g_screen.clip_right = clamp(column + width);
  g_screen.clip_bottom = clamp(row + height);
}

// Edges at 255 let any cell of a screen up to 255 columns or rows through.
void clear_text_window() { set_text_window(0, 0, 255, 255); }

void screen_reset() {
  g_colour_set = kBuiltInColourSet;
  g_monochrome_set = kBuiltInMonochromeSet;
  g_screen = ScreenState{};
}

}  // namespace kel
