#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/windows.h"
#include "console_support.h"
#include "resources/catalog.h"

namespace kel {
namespace {

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_ = &use_scripted_console();
    load_shipped_catalog();
    ASSERT_EQ(init_video(), 0);
  }
  platform::ScriptedConsole* console_;
};

TEST_F(WindowsTest, DoubleWindowFramesAndBlanksItsInterior) {
  set_cursor(0, 0);
  write_text("XXXXXXXXXX");
  draw_window(1, 4, 5, 0, 0, 6, 3);
  EXPECT_EQ(screen_text(0, 0, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(screen_text(1, 0, 6), "\xBA    \xBA");
  EXPECT_EQ(screen_text(2, 0, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(screen_attribute(0, 0), g_colour_set.attribute[4]);
  EXPECT_EQ(screen_attribute(2, 1), g_colour_set.attribute[5]);
  EXPECT_EQ(screen_attribute(2, 0), g_colour_set.attribute[4]);
  EXPECT_EQ(screen_char(6, 0), 'X');  // nothing drawn beside the window
}

TEST_F(WindowsTest, TinyWindowIsTwoByTwoCorners) {
  draw_window(0, 0, 0, 10, 10, 1, 1);
  EXPECT_EQ(screen_text(10, 10, 2), "\xDA\xBF");
  EXPECT_EQ(screen_text(11, 10, 2), "\xC0\xD9");
}

TEST_F(WindowsTest, LayoutBreaksLinesByTheLineRule) {
  struct Case {
    const char* text;
    int width, height;
    std::vector<std::string> lines;
    int measured;  // the lines layout_lines counts, the area's height aside
  } cases[] = {
      {"The quick brown fox jumps over the lazy dog", 20, 5, {"The quick brown fox", "jumps over the lazy", "dog"}, 3},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 20, 5, {"ABCDEFGHIJKLMNOPQRSTU", "VWXYZabcdefghijklmn"}, 2},
      {"C:\\MY_GAME and_more", 40, 2, {"C:\\MY_GAME and more"}, 1},
      {"one\ntwo\nthree\nfour", 20, 2, {"one", "two"}, 4},  // what does not fit is not shown
      {"one\n\ntwo\n", 20, 5, {"one", "", "two"}, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout_lines(c.text, static_cast<int16_t>(c.width)), c.measured) << c.text;
    clear_screen(0);
    layout_text(c.text, 0, 1, 1, static_cast<int16_t>(c.width), static_cast<int16_t>(c.height));
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(screen_text(static_cast<int>(1 + i), 1, static_cast<int>(c.lines[i].size()) + 1), c.lines[i] + " ")
          << c.text << " line " << i;
    EXPECT_EQ(screen_text(static_cast<int>(1 + c.lines.size()), 0, 80), std::string(80, ' ')) << c.text;
  }
}

TEST_F(WindowsTest, ColourMarksColourTheRestOfTheLine) {
  layout_text("ab\xF8" "4cd\nef\xF8" "Xgh", 5, 0, 0, 40, 3);
  EXPECT_EQ(screen_text(0, 0, 4), "abcd");
  EXPECT_EQ(screen_attribute(1, 0), g_colour_set.attribute[5]);
  EXPECT_EQ(screen_attribute(2, 0), g_colour_set.attribute[4]);
  EXPECT_EQ(screen_attribute(0, 1), g_colour_set.attribute[5]);  // the next line starts in the role again
  EXPECT_EQ(screen_attribute(3, 1), g_colour_set.attribute[5]);  // a letter returns to the role
}

TEST_F(WindowsTest, FormatMessagePlaceholders) {
  char out[64];
  EXPECT_EQ(format_message(out, sizeof out, "%2 %s %1 %s %% %x", {"A", "B"}), 2);
  EXPECT_STREQ(out, "B A A B % %x");
  EXPECT_EQ(format_message(out, sizeof out, "%0 and %", {}), 0);
  EXPECT_STREQ(out, "%0 and %");
  EXPECT_EQ(format_message(out, sizeof out, "[%1]", {nullptr}), 1);
  EXPECT_STREQ(out, "[]");
  EXPECT_EQ(format_message(out, sizeof out, "%9", {"a"}), 9);  // missing arguments are empty
  EXPECT_STREQ(out, "");
}

TEST_F(WindowsTest, FormatMessageNeverWritesPastItsBuffer) {
  std::string big(3000, 'x');
  char out[16 + 4];
  std::memset(out, '#', sizeof out);
  format_message(out, 16, "%1%1%1", {big.c_str()});
  EXPECT_EQ(std::strlen(out), 15u);
  for (size_t i = 16; i < sizeof out; ++i) EXPECT_EQ(out[i], '#');
}

TEST_F(WindowsTest, MessageBoxDrawsTheMessageArea) {
  g_screen_ready = 1;
  message_box(5, 14, {"C:\\X.ARJ"});
  EXPECT_EQ(screen_char(0, 16), 0xC9);
  EXPECT_EQ(screen_char(79, 24), 0xBC);
  EXPECT_EQ(screen_text(17, 2, 26), "Archive C:\\X.ARJ not expan");
  // A text that begins with a line feed is added below, without blanking.
  message_box(5, 21, {"Spindle", "Next"});
  EXPECT_EQ(screen_text(17, 2, 7), "Archive");
  EXPECT_EQ(screen_text(18, 2, 31), "Installation of Spindle aborted");
  EXPECT_EQ(screen_attribute(2, 18), g_colour_set.attribute[5]);
  message_box(3, 0);  // an empty message blanks the area
  EXPECT_EQ(screen_text(17, 1, 78), std::string(78, ' '));
}

TEST(MessageBox, BeforeTheScreenItIsTeletypeText) {
  auto& console = use_scripted_console();
  load_shipped_catalog();
  message_box(5, 8, {"02"});
  message_box(3, 77);  // no such message: nothing
  EXPECT_EQ(console.output, "Please insert Disk 02 and press any key !\n");
}

// A member name is shown with its control bytes as '?', on the teletype and on
// the screen; the line feed stays a line break. The Linux teletype writes the
// national characters as UTF-8.
TEST(MessageBox, ControlBytesFromArchivesAreShownAsQuestionMarks) {
  const struct {
    const char* name;
    const char* shown;
    const char* said;  // on the Linux teletype
  } cases[] = {
      {"\x1b]0;owned\x07.TXT", "?]0;owned?.TXT", "?]0;owned?.TXT"},  // retitles the terminal
      {"\x1b[2J", "?[2J", "?[2J"},                                   // clears it
      {"A\rB\x7f\x01\x1f", "A?B???", "A?B???"},                       // overwrites the line, DEL, the rest
      {"\x82\xe9.TXT", "\x82\xe9.TXT", "\u00e9\u0398.TXT"},           // national characters are characters
  };
  for (const auto& c : cases) {
    auto& console = use_scripted_console();
    load_shipped_catalog();
    g_screen_ready = 0;
    message_box(5, 108, {c.name});
    EXPECT_EQ(console.output, std::string(c.said) + " skipped\n") << c.shown;
    init_video();
    g_screen_ready = 1;
    message_box(5, 108, {c.name});
    EXPECT_EQ(screen_text(17, 2, static_cast<int>(std::strlen(c.shown)) + 8), std::string(c.shown) + " skipped")
        << c.shown;
    g_screen_ready = 0;
  }
}

// Before the screen is ready, each message box starts on a line of its own, even
// after a teletype text written with no line end (message 9's "File ..." line, an
// "Illegal flag" text); that text keeps its own bytes.
TEST(MessageBox, TeletypeMessageStartsOnAFreshLine) {
  const struct {
    const char* before;  // teletype text written just before the box
    const char* said;
  } cases[] = {
      {"", "Please insert Disk 02 and press any key !\n"},
      {"Illegal flag Q", "Illegal flag Q\nPlease insert Disk 02 and press any key !\n"},
      {"done\n", "done\nPlease insert Disk 02 and press any key !\n"},
  };
  for (const auto& c : cases) {
    auto& console = use_scripted_console();
    load_shipped_catalog();
    write_teletype(c.before);
    message_box(5, 8, {"02"});
    EXPECT_EQ(console.output, c.said) << c.before;
  }
  // Two members in a row: message 9 ends with no line end, the second starts anew.
  auto& console = use_scripted_console();
  load_shipped_catalog();
  message_box(5, 9, {"A:\\SETUP.EXE", "C:\\KEL\\A.DAT"});
  message_box(5, 9, {"A:\\SETUP.EXE", "C:\\KEL\\B.DAT"});
  message_box(5, 108, {"C:\\KEL\\B.DAT"});
  EXPECT_EQ(console.output,
            "Archive A:\\SETUP.EXE:\nFile C:\\KEL\\A.DAT\nArchive A:\\SETUP.EXE:\nFile C:\\KEL\\B.DAT\n"
            "C:\\KEL\\B.DAT skipped\n");
}

TEST_F(WindowsTest, PrintAtMovesOnlyWhenAPositionIsGiven) {
  print_at(3, 4, "%s-%s", {"a", "b"});
  print_at(-1, -1, "c");
  print_at(-5, 6, "d");
  EXPECT_EQ(screen_text(4, 3, 4), "a-bc");
  EXPECT_EQ(screen_char(0, 6), 'd');
}

}  // namespace
}  // namespace kel
