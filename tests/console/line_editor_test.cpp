/*
 * Tests of edit_line driven by scripted keys, with a preset, a field title and a prompt. run sets
 * up a scripted console, loads the catalog, initialises video and marks the screen ready before
 * each edit of an 80-byte buffer. The result is the text's length after Enter (13), or -1 after
 * Esc (27). From the cases, 327 goes to the start, 335 to the end, 331 and 333 move left and
 * right, 339 deletes and 8 erases backwards.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/windows.h"
#include "console_support.h"
#include "platform/video.h"

namespace kel {
namespace {

// One edit: the preset, the keys in order, the expected result and the expected buffer.
struct EditCase {
  const char* preset;
  std::vector<int> keys;
  int result;
  const char* buffer;  // the text after Enter
};

class LineEditorTest : public ::testing::Test {
 protected:
  // The field holds at most 76 characters of the 80-byte buffer, as the full-field and long-preset
  // tests show.
  int16_t run(const char* preset, std::vector<int> keys, char* buffer) {
    use_scripted_console(std::move(keys));
    load_shipped_catalog();
    init_video();
    g_screen_ready = 1;
    return edit_line(buffer, 80, preset, "Program-directory", "Where to?\n");
  }
};

TEST_F(LineEditorTest, KeysEditTheField) {
  // For example, 327 then 333 leave the cursor after 'A', 'x' goes in there, 335 moves to the end
  // and 'y' is appended: "AxBCy", length 5.
  const EditCase cases[] = {
      {"C:\\KEL\\SPINDLE", {13}, 14, "C:\\KEL\\SPINDLE"},
      {"C:\\KEL\\SPINDLE", {327, 'X', 13}, 15, "XC:\\KEL\\SPINDLE"},
      {"AB", {327, 8, 13}, 2, "AB"},            // Backspace at 0 does nothing
      {"AB", {339, 13}, 2, "AB"},               // Delete at the end does nothing
      {"AB", {8, 8, 13}, 0, ""},
      {"AB", {' ', 13}, 2, "AB"},               // the space bar does nothing
      {"ABC", {331, 331, 339, 13}, 2, "AC"},
      {"ABC", {327, 333, 'x', 335, 'y', 13}, 5, "AxBCy"},
      {"A B", {13}, 3, "A B"},                  // blanks from the preset remain
      {nullptr, {'d', ':', 13}, 2, "d:"},
  };
  for (const auto& c : cases) {
    char buffer[80];
    EXPECT_EQ(run(c.preset, c.keys, buffer), c.result);
    EXPECT_STREQ(buffer, c.buffer);
  }
}

TEST_F(LineEditorTest, EscapeReturnsMinusOneAndLeavesTheField) {
  char buffer[80];
  // Esc leaves the field as edited: "C:\AZ" padded with blanks to 76 characters.
  EXPECT_EQ(run("C:\\A", {'Z', 27}, buffer), -1);
  EXPECT_EQ(std::string(buffer, 6), "C:\\AZ ");
  EXPECT_EQ(std::strlen(buffer), 76u);
}

TEST_F(LineEditorTest, FullFieldRefusesCharacters) {
  char buffer[80];
  std::string full(76, 'F');
  EXPECT_EQ(run(full.c_str(), {'x', 13}, buffer), 76);
  EXPECT_EQ(std::string(buffer), full);
}

TEST_F(LineEditorTest, FieldTitleAndCursorOnScreen) {
  auto& console = use_scripted_console({'Q'});
  load_shipped_catalog();
  init_video();
  g_screen_ready = 1;
  char buffer[80];
  // After Q no key comes: the screen as last shown is the editor's.
  EXPECT_EQ(edit_line(buffer, 80, "C:\\KEL\\SPINDLE", "Program-directory", "Where to?\n"), -1);
  // The 16-cell field on row 22 from column 2 shows the preset, the typed Q and a blank; the
  // cursor sits just after Q.
  EXPECT_EQ(snapshot_text(console, 22, 2, 16), "C:\\KEL\\SPINDLEQ ");
  EXPECT_EQ(snapshot_attribute(console, 2, 22), g_colour_set.attribute[2]);
  EXPECT_EQ(snapshot_text(console, 16, 31, 17), "Program-directory");
  EXPECT_EQ(snapshot_attribute(console, 31, 16), g_colour_set.attribute[4]);
  EXPECT_EQ(snapshot_text(console, 17, 2, 9), "Where to?");
  EXPECT_EQ(console.shown_cursor_column, 2 + 15);
  EXPECT_EQ(console.shown_cursor_row, 22);
  EXPECT_EQ(console.shown_cursor_shape, kCursorEditing);
  // The editing shape exists only on the last screen shown; on leaving, the BIOS cursor is hidden
  // again.
  EXPECT_EQ(platform::bios_cursor_shape(), kCursorHidden);
  EXPECT_EQ(screen_text(22, 2, 16), std::string(16, ' '));  // the area is blanked on leaving
}

TEST_F(LineEditorTest, PresetLongerThanTheFieldIsCut) {
  char buffer[80];
  std::string preset(79, 'P');
  // A 79-character preset is cut to 76.
  EXPECT_EQ(run(preset.c_str(), {13}, buffer), 76);
  EXPECT_EQ(std::strlen(buffer), 76u);
}

}  // namespace
}  // namespace kel
