/*
 * Tests of the text screen: init_video picks the video segment, colour set and size from the BIOS
 * video mode or refuses the mode. Further tests cover cursor clamping, write_text's placement of
 * text, tabs, line feeds and colour escapes, teletype output before the screen is set up, and a
 * keyboard that never blocks.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "console/screen.h"
#include "console_support.h"
#include "platform/video.h"

namespace kel {
namespace {

TEST(Screen, ColourModeSetsUpABlankScreenWithHiddenCursor) {
  // Mode 3 is colour text: segment 0xB800, 80 by 25, every cell blank with attribute 0x07.
  use_scripted_console({}, 3);
  ASSERT_EQ(init_video(), 0);
  EXPECT_EQ(g_screen.video_segment, 0xB800);
  EXPECT_EQ(g_screen.active, &g_colour_set);
  EXPECT_EQ(g_screen.screen_columns, 80);
  EXPECT_EQ(g_screen.screen_rows, 25);
  EXPECT_EQ(platform::bios_cursor_shape(), kCursorHidden);
  EXPECT_EQ(screen_char(40, 12), ' ');
  EXPECT_EQ(screen_attribute(79, 24), 0x07);
}

TEST(Screen, MonochromeModeTakesTheMonochromeSet) {
  // Mode 7 is monochrome text at segment 0xB000.
  use_scripted_console({}, 7);
  ASSERT_EQ(init_video(), 0);
  EXPECT_EQ(g_screen.video_segment, 0xB000);
  EXPECT_EQ(g_screen.active, &g_monochrome_set);
  EXPECT_EQ(platform::bios_video_mode(), 7);
}

TEST(Screen, ModesWithoutTheTextScreenAreRefused) {
  // Graphics modes and the not-text marker each print the refusal; mode 1 is text and gives 40
  // columns.
  for (uint8_t mode : {uint8_t{0}, uint8_t{4}, uint8_t{5}, uint8_t{6}, uint8_t{0x13}, platform::kModeNotText}) {
    auto& console = use_scripted_console({}, mode);
    EXPECT_EQ(init_video(), -1);
    EXPECT_EQ(console.output, "Illegal video mode");
  }
  use_scripted_console({}, 1);
  EXPECT_EQ(init_video(), 0);
  EXPECT_EQ(g_screen.screen_columns, 40);
}

TEST(Screen, CursorIsClampedToTheScreen) {
  use_scripted_console();
  init_video();
  // (100, 30) is clamped to the last column and row, (79, 24).
  set_cursor(100, 30);
  EXPECT_EQ(g_screen.cursor_column, 79);
  EXPECT_EQ(g_screen.cursor_row, 24);
}

struct WriteCase {
  int column, row;
  const char* text;
  std::vector<std::tuple<int, int, char>> cells;
};

TEST(Screen, WriteTextPlacesCharactersByTheRules) {
  const WriteCase cases[] = {
      {5, 3, "AB\nC", {{5, 3, 'A'}, {6, 3, 'B'}, {0, 4, 'C'}}},
      {79, 7, "X", {{0, 8, 'X'}}},                    // last column: the next row
      {8, 2, "\tT", {{8, 2, 'T'}}},                   // tab at a multiple of 8 stays
      {9, 2, "\tT", {{16, 2, 'T'}}},
      {3, 24, "\nL", {{0, 24, 'L'}}},                 // no scrolling on the last row
      {0, 1, "1\x08", {{0, 1, '1'}}},                 // a final colour escape just ends
  };
  // A fresh console and screen for each case, so no cells remain from the case before.
  for (const auto& c : cases) {
    use_scripted_console();
    init_video();
    set_cursor(static_cast<int16_t>(c.column), static_cast<int16_t>(c.row));
    write_text(c.text);
    for (auto [col, row, ch] : c.cells) EXPECT_EQ(screen_char(col, row), ch) << c.text;
  }
}

TEST(Screen, ColourEscapeSelectsARoleModuloTen) {
  use_scripted_console();
  init_video();
  set_colour_role(0);
  set_cursor(0, 0);
  // \x08 is the colour escape and the byte after it names the role; neither takes a cell, so a, b
  // and c land in columns 0, 1 and 2.
  write_text("a\x08\x04" "b\x08" "6c");
  EXPECT_EQ(screen_attribute(0, 0), g_colour_set.attribute[0]);
  EXPECT_EQ(screen_attribute(1, 0), g_colour_set.attribute[4]);
  EXPECT_EQ(screen_attribute(2, 0), g_colour_set.attribute[4]);  // '6' is 54, 54 mod 10 = 4
}

TEST(Screen, TeletypeBeforeTheScreenGoesToStandardOutputWithHostLineEnds) {
  auto& console = use_scripted_console();
  // Before init_video, text goes to standard output and the line feed is passed on unchanged.
  write_teletype("one\ntwo");
  EXPECT_EQ(console.output, "one\ntwo");
}

// Raw, 0x9B would start an escape sequence on an 8-bit terminal and the rest would
// not be UTF-8: code page 437 arrives as the characters the PC shows.
TEST(Screen, TeletypeWritesCodePage437AsUtf8OnStandardOutput) {
  auto& console = use_scripted_console();
  write_teletype("\x9b[2J \x80\xc9\xff~");
  EXPECT_EQ(console.output, "\u00a2[2J \u00c7\u2554\u00a0~");
}

TEST(Screen, ReadKeyNeverWaits) {
  // The script holds two keys; once they are used up, read_key gives 0 at once.
  use_scripted_console({315, 27});
  EXPECT_EQ(read_key(), 315);
  EXPECT_EQ(read_key(), 27);
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(wait_key(), 27);  // the keyboard can deliver no more: a wait ends as Esc
}

TEST(Screen, WritingPastTheLastCellStaysInsideVideoMemory) {
  use_scripted_console();
  init_video();
  set_cursor(0, 24);
  std::string long_text(40000, 'x');
  // 40000 characters from row 24 run far past the 2000 cells, yet the first cell written keeps its
  // 'x'.
  write_text(long_text.c_str());
  EXPECT_EQ(screen_char(0, 24), 'x');
}

}  // namespace
}  // namespace kel
