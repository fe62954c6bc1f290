// The PC text screen and keyboard as the installer uses them: video mode check,
// colour roles, cursor, text written straight into video memory, the BIOS
// teletype, and keys read without waiting.
#pragma once

#include <cstdint>

namespace kel {

// Ten attribute bytes, one per colour role (roles are taken modulo 10).
struct ColourSet {
  uint8_t attribute[10];
};

// Used in the colour text modes 1 to 3, and in the monochrome mode 7.
extern ColourSet g_colour_set;
extern ColourSet g_monochrome_set;
constexpr ColourSet kBuiltInColourSet = {{0x07, 0x70, 0x5E, 0x71, 0x1E, 0x70, 0x1E, 0x0B, 0x1B, 0x5F}};
constexpr ColourSet kBuiltInMonochromeSet = {{0x07, 0x70, 0x70, 0x0F, 0x0F, 0x07, 0x70, 0x0F, 0x70, 0x7F}};

struct ScreenState {
  uint16_t video_origin = 0;
  uint16_t video_segment = 0;
  uint32_t output_position = 0;  // byte offset in video memory of the next character
  const ColourSet* active = &g_colour_set;
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
  uint8_t screen_columns = 80;
  uint8_t screen_rows = 25;
  uint8_t attribute = 0x07;
  // The cells write_text may fill: columns clip_left to clip_right - 1 of rows
  // clip_top to clip_bottom - 1. Characters outside are dropped, though they
  // still take their place. The whole screen unless a window is set.
  uint8_t clip_left = 0, clip_top = 0, clip_right = 255, clip_bottom = 255;
  // False once the teletype's last byte was anything but a line end: the next
  // message box then starts on a line of its own (see write_teletype_line_start).
  bool teletype_at_line_start = true;
};
extern ScreenState g_screen;

constexpr uint16_t kCursorHidden = 0x3000;
constexpr uint16_t kCursorEditing = 0x0506;

int init_video();
void set_colour_role(uint16_t role);
void clear_screen(uint16_t role);
void set_cursor(int16_t column, int16_t row);
void set_cursor_shape(uint16_t shape);
// Text from archives and scripts (member names, titles, descriptions, comments)
// reaches the screen and the teletype only through write_text and write_teletype.
// There a control byte (0 to 31, and 127) that the console does not act on itself
// is shown as '?': a name cannot retitle, clear or beep the user's terminal, and
// the mark stays visible (a blank would hide that the name holds something odd).
// The console acts on the line feed (both), and on the colour escape 8 and the tab
// 9 in write_text, which keep their meaning on the screen: they only move within it.
constexpr char kControlShownAs = '?';
inline bool is_control_byte(uint8_t c) { return c < 32 || c == 127; }

void write_text(const char* text);
// Keeps write_text inside a window (width columns, height rows from column, row)
// until clear_text_window: a text too long for its window is cut, never drawn
// over the frames around it.
void set_text_window(int16_t column, int16_t row, int16_t width, int16_t height);
void clear_text_window();
int write_teletype(const char* text);
// A message box's teletype text: on a fresh line when the teletype's last byte was
// no line end, so that a text written without one (message 9's "File ..." line,
// "Illegal flag X") never runs on into the next message. The texts themselves keep
// their bytes: only the message after them moves down a line.
int write_teletype_line_start(const char* text);
uint16_t read_key();

// Waits for a key without spinning: read_key until one comes. When the keyboard can
// never deliver another key, the wait ends as if Esc was pressed.
uint16_t wait_key();

// The cell at (column, row): character and attribute (tests and tools).
uint8_t screen_char(int column, int row);
uint8_t screen_attribute(int column, int row);

// Built-in colour sets and a fresh screen state (tests).
void screen_reset();

}  // namespace kel
