#include "shell/menu.h"

#include <cstring>

#include "archive/driver.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "console/colour_sets.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "console/windows.h"
#include "fs/compose_path.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "resources/catalog.h"
#include "shell/post_install.h"
#include "shell/program_table.h"
#include "shell/startup.h"

namespace kel {
namespace {

using enum platform::KeyCode;

// Screen layout.
constexpr int kWindowColumn = 0, kWindowRow = 2, kWindowWidth = 34, kWindowHeight = 14;
constexpr int kDescColumn = 35, kDescWidth = 45;
constexpr int kPageWidth = 80, kPageHeight = 24;

struct MenuState {
  int selected = 0;
  int drawn = -1;
  const char* follow_up = nullptr;
  uint16_t saved_cursor_shape = 0;
  char target[kPathSize] = {};
};
MenuState g_menu;

int16_t centred(size_t width, const char* text) {
  auto column = static_cast<uint16_t>(static_cast<uint16_t>(width - std::strlen(text)) / 2);
  return static_cast<int16_t>(column);
}

// A title or a description too long for its window is cut at the window's inner
// edge: it never draws over the frames, the other window or the message area.
void draw_menu_line(int i, int selected) {
  set_colour_role(i == selected ? 2 : 3);
  auto row = static_cast<int16_t>(kWindowRow + 2 + i);
  set_text_window(kWindowColumn + 2, row, kWindowWidth - 3, 1);
  print_at(static_cast<int16_t>(kWindowColumn + 2), row, "%s", {g_shell.programs[i].title});
  clear_text_window();
}

void draw_description(const char* text) {
  draw_window(0, 0, 0, kDescColumn, kWindowRow, kDescWidth, kWindowHeight);
  set_text_window(kDescColumn + 1, kWindowRow + 1, kDescWidth - 2, kWindowHeight - 2);
  layout_text(text, 0, kDescColumn + 1, kWindowRow + 1, kDescWidth - 2, kWindowHeight - 2);
  clear_text_window();
}

void show_help() { show_message(1, {message_text(g_shell.program_count > 1 ? 4 : 5)}); }

void setup_screen() {
  load_colour_set(g_colour_set, 98);
  load_colour_set(g_monochrome_set, 99);
  if (init_video() != 0) fatal_message(17);
  g_screen_ready = 1;
  clear_screen(0);
  set_colour_role(4);
  set_cursor(6, 0);
  draw_window(1, 4, 5, kWindowColumn, kWindowRow, kWindowWidth, kWindowHeight);
  if (const char* title = message_text(18)) print_at(centred(35 - kWindowColumn, title), kWindowRow, title);
  if (g_shell.origin_line[0] == '\0')
    if (const char* origin = message_text(7)) copy_cut(g_shell.origin_line, kPathSize, origin);
  g_menu.follow_up = message_text(g_shell.program_count == 1 ? 32 : 6);
  print_at(centred(80, g_shell.origin_line), 0, "%s", {g_shell.origin_line});
  show_help();
  for (int i = 0; i < g_shell.program_count; ++i) draw_menu_line(i, 0);
  g_menu.drawn = -1;
  g_menu.selected = 0;
}

void edit_directory(char* directory, int title, int prompt, bool sets_batch_root) {
  g_menu.drawn = -1;
  draw_menu_line(g_menu.selected, -1);
  char buffer[kPathSize];
  if (edit_line(buffer, kPathSize, directory, message_text(static_cast<int16_t>(title)),
                message_text(static_cast<int16_t>(prompt))) > 0) {
    // A path that cannot be composed (a drive-relative "Q:" on a drive that does
    // not exist) leaves both directories as they were, and says so.
    char composed[kPathSize];
    copy_cut(composed, kPathSize, buffer);
    if (compose_path(nullptr, composed, nullptr, 1) == nullptr) {
      show_message(11, {buffer});
      return;
    }
    copy_cut(directory, kPathSize, composed);
    if (sets_batch_root) {
      g_shell.batch_directory[0] = directory[0];
      std::strcpy(g_shell.batch_directory + 1, ":\\");
    }
  }
  show_help();
}

// An install that skipped or damaged members is not reported as a success: message 23
// carries the catalog's words for an unfinished install (message 21, whose leading
// line break would keep the old message box) and the member messages kept on the
// way, which the following members' messages had covered.
void show_incomplete_install(const ProgramEntry& entry) {
  char aborted[kMessageBoxBufferSize];
  format_message(aborted, sizeof aborted, message_text(21), {entry.title, ""});
  const char* head = aborted;
  while (*head == '\n') ++head;
  show_message(23, {head, kept_messages(), g_menu.follow_up});
}

// Adds "NAME skipped" (message 108) for a post-install action that was not done;
// a long command is named by its first characters.
void append_skipped(char* text, size_t size, const char* what) {
  const char* skipped = message_text(108);
  if (skipped == nullptr) return;
  char name[64];
  copy_cut(name, sizeof name, what);
  size_t used = std::strlen(text);
  format_message(text + used, size - used, skipped, {name});
}

void install_program() {
  ProgramEntry& entry = g_shell.programs[g_menu.selected];
  g_menu.drawn = -1;
  draw_menu_line(g_menu.selected, -1);
  char preset[kPathSize];
  // The program directory ends in a backslash: joined without another one, a
  // preset of 79 characters is not cut before compose_path sees it.
  size_t directory_length = std::strlen(g_shell.program_directory);
  bool separated = directory_length > 0 && g_shell.program_directory[directory_length - 1] == '\\';
  format_message(preset, sizeof preset, separated ? "%s%s" : "%s\\%s", {g_shell.program_directory, entry.dir});
  compose_path(nullptr, preset, nullptr, 0);
  char* target = g_menu.target;
  if (edit_line(target, kPathSize, preset, message_text(24), message_text(25)) <= 0) {
    show_help();
    return;
  }
  compose_path(nullptr, target, nullptr, 0);
  size_t length = std::strlen(target);
  if (length > 0 && target[length - 1] != '\\' && length + 1 < kPathSize) std::strcpy(target + length, "\\");

  platform::DiskFree free = platform::dos_get_free_space(target[0] - 64);
  uint32_t available = static_cast<uint32_t>(free.available_clusters) * free.sectors_per_cluster *
                       free.bytes_per_sector;
  if (free.sectors_per_cluster == 0xFFFF || available < entry.size) {
    char digits[11] = {};
    char reversed[11];
    int n = 0;
    for (uint32_t size = entry.size; size != 0; size /= 10) reversed[n++] = static_cast<char>('0' + size % 10);
    for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    char drive[2] = {target[0], '\0'};
    show_message(20, {drive, entry.title, digits});
    return;
  }
  clear_kept_messages();
  if (process_archive(entry.archive_path, static_cast<int32_t>(entry.archive_offset), target, nullptr) != 0) {
    show_message(21, {entry.title, g_menu.follow_up});
    return;
  }
  stamp_confect_file(entry, target);
  bool complete = kept_message_count() == 0;
  char batch_path[kPathSize];
  bool batch_written = entry.batch != nullptr && write_start_batch(entry, target, batch_path);
  // A command that a command tail cannot hold is not run: said, not dropped.
  bool exec_runs = entry.exec != nullptr && exec_command_fits(entry, target);
  // What was not done follows the words of the result (the stack is small on
  // DOS: two short lines, cut should a catalog's words be long).
  char done[320];
  format_message(done, sizeof done, "%s", {message_text(2)});
  if (entry.batch != nullptr && !batch_written) append_skipped(done, sizeof done, batch_path);
  if (entry.exec != nullptr && !exec_runs) append_skipped(done, sizeof done, entry.exec);
  if (!complete) {
    if (entry.batch != nullptr && !batch_written) show_kept_message(nullptr, 108, {batch_path});
    show_incomplete_install(entry);
  } else if (batch_written) {
    show_message(22, {entry.title, done, batch_path, g_menu.follow_up});
  } else {
    // No "start the program with" for a batch file that is not there: the
    // result says what was not done instead.
    show_message(23, {entry.title, done, g_menu.follow_up});
  }
  if (exec_runs) {
    // A run command sets the whole screen up anew: the user reads what went
    // wrong before it covers the message.
    if (!complete) wait_key();
    run_exec_command(entry, target);
  }
}

// Returns when Esc is pressed.
void serve_keys() {
  for (;;) {
    if (g_menu.drawn != g_menu.selected) {
      if (g_menu.drawn >= 0) draw_menu_line(g_menu.drawn, g_menu.selected);
      draw_menu_line(g_menu.selected, g_menu.selected);
      draw_description(g_shell.programs[g_menu.selected].desc);
      g_menu.drawn = g_menu.selected;
    }
    switch (wait_key()) {
      case kKeyEscape: return;
      case kKeyEnter: case kKeySpace: install_program(); break;
      case kKeyF1: edit_directory(g_shell.program_directory, 26, 27, true); break;
      case kKeyF2: edit_directory(g_shell.batch_directory, 28, 29, false); break;
      case kKeyUp: case kKeyLeft: if (g_menu.selected > 0) --g_menu.selected; break;
      case kKeyRight: case kKeyDown: if (g_menu.selected < g_shell.program_count - 1) ++g_menu.selected; break;
      default: break;
    }
  }
}

// Returns when Esc is pressed.
void key_loop() {
  for (;;) {
    // The menu's error point: a fatal message in an install comes back here.
    RecoveryKind kind = recover(serve_keys);
    if (kind == kRecoveryFinished) return;
    if (kind != kRecoveryErrorPoint) pass_on(kind);
    archive_close();
    close_output();
  }
}

void show_page(int number) {
  draw_window(1, 1, 5, 0, 0, kPageWidth, kPageHeight);
  layout_text(message_text(static_cast<int16_t>(number)), 5, 2, 1, kPageWidth - 4, kPageHeight - 2);
}

void show_closing_pages() {
  clear_screen(7);
  set_cursor(0, 0);
  while (read_key() != 0) {
  }
  int shown = 0, asked = 30;
  bool any_shown = false;
  for (;;) {
    if (asked != shown) {
      if (message_text(static_cast<int16_t>(asked)) != nullptr) {
        show_page(asked);
        shown = asked;
        any_shown = true;
      } else if (shown == 0) {
        asked = 40;
        if (message_text(40) != nullptr) {
          show_page(40);
          shown = 40;
          any_shown = true;
        }
      }
    }
    if (shown == 0) break;
    asked = shown;
    uint16_t key = wait_key();
    bool sequence = shown >= 40 && shown <= 48;
    if (key == kKeyEnter || key == kKeySpace) {
      if (!sequence) break;
      asked = shown + 1;
      if (message_text(static_cast<int16_t>(asked)) == nullptr) break;
    } else if (key == kKeyEscape) {
      break;
    } else if (key == kKeyUp || key == kKeyPageUp || key == kKeyLeft) {
      if (shown > 40) asked = shown - 1;
    } else if (key == kKeyRight || key == kKeyDown || key == kKeyPageDown) {
      if (sequence) asked = shown + 1;
    }
  }
  if (any_shown) set_cursor(0, 23);
  set_cursor_shape(g_menu.saved_cursor_shape);
}

}  // namespace

int run_menu() {
  g_menu = MenuState{};
  g_menu.saved_cursor_shape = platform::bios_cursor_shape();
  bool menu_point = false;
  for (;;) {
    // The restart point: the screen is set up anew after every run command.
    RecoveryKind kind = recover([&] {
      RecoveryKind setup = recover(setup_screen);
      if (setup != kRecoveryFinished) {
        // The first set-up belongs to the start-up's error point.
        if (setup != kRecoveryErrorPoint || !menu_point) pass_on(setup);
        archive_close();
      }
      menu_point = true;
      key_loop();
      show_closing_pages();
    });
    if (kind == kRecoveryFinished) return kExitNormal;
    if (kind != kRecoveryRestartPoint) pass_on(kind);
  }
}

}  // namespace kel
