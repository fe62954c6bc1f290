// Framed windows, word-wrapped text with colour marks, placeholder expansion and
// the message box in the message area at the bottom of the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace kel {

// 0 until the menu screen is first drawn: message boxes then go out as teletype text.
extern uint8_t g_screen_ready;

constexpr size_t kMessageBoxBufferSize = 1500;
constexpr size_t kPrintAtBufferSize = 2000;
constexpr size_t kLayoutLineSize = 2048;
constexpr size_t kMaxFormatArguments = 10;

using TextArgs = std::span<const char* const>;

void draw_window(int16_t double_frame, uint16_t frame_role, uint16_t interior_role, int16_t column, int16_t row,
                 int16_t width, int16_t height);
void layout_text(const char* text, uint16_t role, int16_t column, int16_t row, int16_t width, int16_t height);
// The number of lines layout_text gives the text in an area of this width (a
// line that ends in a line feed counts, the empty line behind it does not).
int16_t layout_lines(const char* text, int16_t width);

// Expands %1..%9, %s and %% of format into out (out_size bytes, always terminated,
// never written past). Returns the number of arguments used.
int format_message_list(char* out, size_t out_size, const char* format, TextArgs args);
inline int format_message(char* out, size_t out_size, const char* format,
                          std::initializer_list<const char*> args = {}) {
  return format_message_list(out, out_size, format, TextArgs(args.begin(), args.size()));
}

void print_at_list(int16_t column, int16_t row, const char* format, TextArgs args);
inline void print_at(int16_t column, int16_t row, const char* format, std::initializer_list<const char*> args = {}) {
  print_at_list(column, row, format, TextArgs(args.begin(), args.size()));
}

void message_box_list(uint16_t role, int16_t number, TextArgs args);
inline void message_box(uint16_t role, int16_t number, std::initializer_list<const char*> args = {}) {
  message_box_list(role, number, TextArgs(args.begin(), args.size()));
}

}  // namespace kel
