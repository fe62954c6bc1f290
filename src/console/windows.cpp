/*
 * Builds the message area and the windows from direct cell writes and write_text. draw_window
 * frames a box. run_layout word-wraps text with colour marks and underscores, either drawing it or
 * only counting lines. format_message_list expands placeholders into a bounded buffer.
 * message_box_list formats a catalog message and sends it to the teletype until g_screen_ready is
 * set; after that it draws the message in the bottom window, nine rows from row 16.
 */
#include "console/windows.h"

#include <cstring>

#include "console/screen.h"
#include "platform/video.h"
#include "resources/catalog.h"

namespace kel {

uint8_t g_screen_ready = 0;

namespace {

constexpr uint8_t kSingleFrame[3][3] = {{218, 196, 191}, {179, 32, 179}, {192, 196, 217}};
constexpr uint8_t kDoubleFrame[3][3] = {{201, 205, 187}, {186, 32, 186}, {200, 205, 188}};
constexpr uint8_t kColourMark = 248;

// Uses long arithmetic, so positions left of or above the screen give a negative offset and are
// skipped.
void put_cell(long column, long row, uint8_t character, uint8_t attribute) {
  long offset = g_screen.video_origin + 2 * (row * g_screen.screen_columns + column);
  if (offset < 0 || offset + 1 >= platform::kVideoMemoryBytes) return;
  platform::VideoByte* memory = platform::video_memory();
  memory[offset] = character;
  memory[offset + 1] = attribute;
}

// The line being gathered by layout_text; when it only counts lines, nothing is
// written.
struct PendingLine {
  char text[kLayoutLineSize];
  size_t length = 0;
  bool draw = true;

  void add(char c) {
    // Characters past the buffer are dropped, and one byte is kept for the terminator used by
    // write_front.
    if (length < sizeof text - 1) text[length++] = c;
  }
  // Writes the first n characters where the output stands and keeps the rest.
  void write_front(size_t n) {
    if (!draw) return;
    char saved = text[n];
    text[n] = '\0';
    write_text(text);
    text[n] = saved;
  }
};

// The layout of layout_text; returns the number of lines of the area it used.
// Without draw it places and writes nothing, so it measures a text.
int16_t run_layout(const char* text, uint16_t role, int16_t column, int16_t row, int16_t width, int16_t height,
                   bool draw) {
  if (text == nullptr) return 0;
  if (draw) {
    set_colour_role(role);
    set_cursor(column, row);
  }
  PendingLine line;
  line.draw = draw;
  long room = width;
  int current = 0;  // line of the area, 0 to height - 1
  char underscore = ' ';
  auto next_line = [&] {
    room = width;
    ++current;
    if (draw) {
      set_colour_role(role);
      set_cursor(column, static_cast<int16_t>(row + current));
    }
  };

  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0 && current < height; ++p) {
    // The test runs before each new character, so the line may hold one character more than room
    // before it breaks. Example: "hello big world" at width 10 gives "hello big" and then "world";
    // the blank at the break is dropped.
    if (static_cast<long>(line.length) > room) {
      // Break at the last blank of the pending line, not counting its first position.
      size_t at = 0;
      for (size_t k = line.length - 1; k > 0; --k) {
        if (line.text[k] == ' ') {
          at = k;
          break;
        }
      }
      if (at > 0) {
        line.write_front(at);
        std::memmove(line.text, line.text + at + 1, line.length - at - 1);
        line.length -= at + 1;
      } else {
        // With no blank after the first position, the whole pending line is written and nothing
        // carries over.
        line.write_front(line.length);
        line.length = 0;
      }
      next_line();
      if (current >= height) break;
    }
    uint8_t c = *p;
    if (c == kColourMark) {
      line.write_front(line.length);
      // room shrinks by what was written, so the text before and after a mark shares one line's
      // width.
      room -= static_cast<long>(line.length);
      line.length = 0;
      if (p[1] == 0) break;
      ++p;
      // A digit after the mark selects that role; any other byte returns to the base role.
      if (draw) set_colour_role((*p >= '0' && *p <= '9') ? static_cast<uint16_t>(*p - '0') : role);
    } else if (c == '\n') {
      line.write_front(line.length);
      line.length = 0;
      next_line();
      underscore = ' ';
    } else if (c == '_') {
      // An underscore shows as a blank unless a backslash came earlier in the word, so "C:\MY_DIR"
      // keeps it while "Press_Enter" shows "Press Enter".
      line.add(underscore);
    } else {
      if (c == ' ') underscore = ' ';
      if (c == '\\') underscore = '_';
      line.add(static_cast<char>(c));
    }
  }
  // A last line without a line feed is written and counted only if the area still has room for it.
  if (line.length > 0 && current < height) {
    line.write_front(line.length);
    ++current;
  }
  return static_cast<int16_t>(current);
}

}  // namespace

void draw_window(int16_t double_frame, uint16_t frame_role, uint16_t interior_role, int16_t column, int16_t row,
                 int16_t width, int16_t height) {
  // At least 2 by 2, so both corners of each edge row exist.
  if (width < 2) width = 2;
  if (height < 2) height = 2;
  uint8_t frame = g_screen.active->attribute[frame_role % 10];
  uint8_t interior = g_screen.active->attribute[interior_role % 10];
  const auto& set = double_frame ? kDoubleFrame : kSingleFrame;
  for (int j = 0; j < height; ++j) {
    int kind = j == 0 ? 0 : (j == height - 1 ? 2 : 1);
    // The top and bottom rows take the frame attribute throughout; the middle rows take it only in
    // their side cells.
    uint8_t fill_attribute = kind == 1 ? interior : frame;
    for (int i = 0; i < width; ++i) {
      uint8_t c = i == 0 ? set[kind][0] : (i == width - 1 ? set[kind][2] : set[kind][1]);
      put_cell(column + i, row + j, c, (i == 0 || i == width - 1) ? frame : fill_attribute);
    }
  }
}

void layout_text(const char* text, uint16_t role, int16_t column, int16_t row, int16_t width, int16_t height) {
  run_layout(text, role, column, row, width, height, true);
}

// A very tall area without drawing, so only the wrapping decides the count.
int16_t layout_lines(const char* text, int16_t width) { return run_layout(text, 0, 0, 0, width, 0x7FFF, false); }

int format_message_list(char* out, size_t out_size, const char* format, TextArgs args) {
  if (out_size == 0) return 0;
  size_t n = 0;
  auto put = [&](char c) {
    if (n < out_size - 1) out[n++] = c;
  };
  auto put_arg = [&](size_t index) {  // 0-based
    // A missing or null argument expands to nothing.
    const char* a = index < args.size() ? args[index] : nullptr;
    if (a != nullptr)
      for (; *a; ++a) put(*a);
  };
  int highest = 0, strings = 0;
  for (const char* p = format; p != nullptr && *p; ++p) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    char next = p[1];
    if (next == '\0') {
      put('%');
      break;
    }
    ++p;
    if (next >= '1' && next <= '9') {
      int k = next - '0';
      put_arg(static_cast<size_t>(k - 1));
      if (k > highest) highest = k;
    } else if (next == 's') {
      // %s takes the arguments in order, independent of %1–%9. Only the first ten are written, but
      // each one still counts.
      if (strings < static_cast<int>(kMaxFormatArguments)) put_arg(static_cast<size_t>(strings));
      ++strings;
    } else if (next == '%') {
      put('%');
    } else {
      // An unknown placeholder is copied as it stands, and a trailing % is kept.
      put('%');
      put(next);
    }
  }
  out[n] = '\0';
  // Example: "%2 of %1" with {"a", "b"} gives "b of a" and returns 2.
  return highest > strings ? highest : strings;
}

void print_at_list(int16_t column, int16_t row, const char* format, TextArgs args) {
  // When both coordinates are negative the cursor stays where it is; a single negative one becomes
  // 0.
  if (column >= 0 || row >= 0) set_cursor(column < 0 ? 0 : column, row < 0 ? 0 : row);
  char buffer[kPrintAtBufferSize];
  format_message_list(buffer, sizeof buffer, format, args);
  write_text(buffer);
}

void message_box_list(uint16_t role, int16_t number, TextArgs args) {
  char buffer[kMessageBoxBufferSize];
  const char* text = message_text(number);
  format_message_list(buffer, sizeof buffer, text != nullptr ? text : "", args);
  if (!g_screen_ready) {
    write_teletype_line_start(buffer);
    return;
  }
  // A text starting with a line feed is laid out in the window already drawn, without framing it
  // anew.
  if (buffer[0] != '\n') draw_window(1, 4, 5, 0, 16, 80, 9);
  layout_text(buffer, role, 2, 17, 76, 7);
}

}  // namespace kel
