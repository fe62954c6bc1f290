/*
 * Support for tests that drive the console and archive layers without real hardware.
 * use_scripted_console swaps in a scripted backend and resets the video, keyboard and screen
 * state, and the snapshot helpers read the cells that backend last showed. reset_archive_machine
 * and load_shipped_catalog put the drives, the archive globals and the message index into a known
 * start state.
 */
#include "console_support.h"

#include <cstring>
#include <memory>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "archive/output.h"
#include "archive/progress.h"
#include "console/screen.h"
#include "platform/drives.h"
#include "console/windows.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "resources/catalog.h"
#include "resources/shipped_catalog.h"

namespace kel {

platform::ScriptedConsole& use_scripted_console(std::vector<int> keys, uint8_t mode) {
  auto backend = std::make_unique<platform::ScriptedConsole>();
  for (int k : keys) backend->keys.push_back({k});
  backend->mode = mode;
  // The reference is taken before the unique_ptr is moved; moving the pointer leaves the object
  // where it is, so the caller can go on scripting it.
  platform::ScriptedConsole& ref = *backend;
  platform::console_install(std::move(backend));
  platform::video_reset();
  platform::keyboard_reset();
  screen_reset();
  g_screen_ready = 0;
  return ref;
}

std::string screen_text(int row, int first, int count) {
  std::string s;
  for (int c = first; c < first + count; ++c) s.push_back(static_cast<char>(screen_char(c, row)));
  return s;
}

std::string snapshot_text(const platform::ScriptedConsole& console, int row, int first, int count) {
  std::string s;
  for (int c = first; c < first + count; ++c) {
    // Each cell is two bytes, character then attribute, 80 to a row: row 1, column 2 is byte 164.
    // Cells past what was shown read as '?'.
    size_t i = static_cast<size_t>(2 * (row * 80 + c));
    s.push_back(i < console.shown_cells.size() ? console.shown_cells[i] : '?');
  }
  return s;
}

uint8_t snapshot_attribute(const platform::ScriptedConsole& console, int column, int row) {
  size_t i = static_cast<size_t>(2 * (row * 80 + column) + 1);
  // The attribute is the odd byte of the cell; a cell never shown gives 0.
  return i < console.shown_cells.size() ? static_cast<uint8_t>(console.shown_cells[i]) : 0;
}

void reset_archive_machine(const std::string& a_folder, const std::string& c_folder) {
  platform::drives_reset();
  platform::drives_map('A', a_folder);
  platform::drives_map('C', c_folder);
  // Drives are numbered from 0 here, so 2 selects C:.
  platform::dos_select_drive(2);
  make_crc_table();
  g_input = InputState{};
  g_output = OutputState{};
  g_spinner = SpinnerState{};
  g_crc_errors = 0;
}

void load_shipped_catalog() {
  // The vector is static, so the buffer outlives the call, and assign reuses it on later calls.
  // The pushed '\0' ends the text, since the parser gets only a pointer.
  static std::vector<char> block;
  block.assign(kShippedCatalog, kShippedCatalog + kShippedCatalogSize);
  block.push_back('\0');
  parse_message_catalog(block.data());
}

}  // namespace kel
