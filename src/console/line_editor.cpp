/*
 * Edits a path in a space-padded field at row 22, column 2, below a prompt in the message box and
 * an optional centred title. n is the text's length and p is the cursor. The field is redrawn only
 * when p moved or a deletion set drawn to -1. Enter or Escape ends the loop.
 */
#include "console/line_editor.h"

#include <cstring>

#include "console/screen.h"
#include "console/windows.h"
#include "platform/keys.h"

namespace kel {
namespace {

using enum platform::KeyCode;

constexpr int kFieldColumn = 2;
constexpr int kFieldRow = 22;
constexpr int kTitleRow = 16;
constexpr int kMaxField = 76;

}  // namespace

int16_t edit_line(char* buffer, uint16_t buffer_size, const char* preset, const char* title, const char* prompt) {
  // A zero size returns -1 without touching buffer.
  if (buffer_size < 1) return -1;
  // One byte is kept for the terminator, and the field is capped at 76 columns: size 10 gives 9,
  // size 100 gives 76.
  int field = buffer_size - 1;
  if (field > kMaxField) field = kMaxField;
  std::memset(buffer, ' ', static_cast<size_t>(field));
  buffer[field] = '\0';
  int n = 0;
  if (preset != nullptr) {
    // A preset longer than the field is cut to the field.
    n = static_cast<int>(strnlen(preset, static_cast<size_t>(field)));
    std::memcpy(buffer, preset, static_cast<size_t>(n));
  }
  message_box(5, 3, {prompt});
  if (title != nullptr) {
    set_colour_role(4);
    // A 20-character title starts at column 30. A title longer than 80 wraps the unsigned
    // subtraction, so the value is capped at 32767 to stay positive as int16_t.
    uint16_t column = static_cast<uint16_t>(80 - std::strlen(title)) / 2;
    print_at(static_cast<int16_t>(column > 32767 ? 32767 : column), kTitleRow, title);
  }
  int p = n;
  int drawn = -1;
  set_cursor_shape(kCursorEditing);

  int16_t result;
  for (;;) {
    if (drawn != p) {
      set_colour_role(2);
      print_at(kFieldColumn, kFieldRow, "%s", {buffer});
      set_cursor(static_cast<int16_t>(kFieldColumn + p), kFieldRow);
      drawn = p;
    }
    uint16_t key = wait_key();
    if (key == kKeyEnter) {
      result = static_cast<int16_t>(n);
      break;
    }
    if (key == kKeyEscape) {
      result = -1;
      break;
    }
    // Shifts the rest of the field left and pads the end with a blank; drawn is reset because p
    // did not change.
    auto delete_at_p = [&] {
      if (p >= n) return;
      std::memmove(buffer + p, buffer + p + 1, static_cast<size_t>(field - p - 1));
      buffer[field - 1] = ' ';
      --n;
      drawn = -1;
    };
    switch (key) {
      case kKeyHome: p = 0; break;
      case kKeyEnd: p = n; break;
      case kKeyLeft: if (p > 0) --p; break;
      case kKeyRight: if (p < n) ++p; break;
      case kKeyBackspace:
        if (p > 0) {
          --p;
          delete_at_p();
        }
        break;
      case kKeyDelete: delete_at_p(); break;
      default:
        // Only keys above kKeySpace and up to 255 are typed, and only while text is shorter than
        // the field. The right shift drops the field's last byte, which is a blank because n <
        // field.
        if (key > kKeySpace && key <= 255 && n < field) {
          std::memmove(buffer + p + 1, buffer + p, static_cast<size_t>(field - p - 1));
          buffer[p] = static_cast<char>(key);
          ++p;
          ++n;
        }
        break;
    }
  }
  set_cursor_shape(kCursorHidden);
  // After Escape the buffer stays space-padded to the field, ending at buffer[field].
  if (result >= 0) buffer[n] = '\0';
  message_box(0, 0);
  return result;
}

}  // namespace kel
