// A console backend for tests: keys come from a script, standard output is
// collected, time advances by a fixed step at every look at the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/linux/console_backend.h"

namespace kel::platform {

class ScriptedConsole : public ConsoleBackend {
 public:
  struct Key {
    int code;                    // key code as read_key gives it
    uint32_t not_before_tick = 0;  // held back until the clock has reached this
  };
  std::deque<Key> keys;
  std::string output;
  uint32_t now = 0;
  uint32_t tick_step = 1;
  uint8_t mode = 3;
  // The mode from the first hand-back after a program ran (0: unchanged).
  uint8_t mode_after_program = 0;
  int presents = 0;
  // The screen as last shown, and as shown before each held-back key arrived.
  std::string shown_cells;
  std::vector<std::string> held_screens;
  int shown_cursor_column = 0;
  int shown_cursor_row = 0;
  uint16_t shown_cursor_shape = 0;

  uint8_t initial_video_mode() override { return mode; }
  void write_stdout(const char* data, size_t size) override { output.append(data, size); }
  void present(const ScreenImage& image) override {
    ++presents;
    shown_cells.assign(reinterpret_cast<const char*>(image.cells), static_cast<size_t>(image.columns * image.rows * 2));
    shown_cursor_column = image.cursor_column;
    shown_cursor_row = image.cursor_row;
    shown_cursor_shape = image.cursor_shape;
  }
  void pump_keys(bool block) override;
  void resume() override {
    if (mode_after_program != 0) mode = mode_after_program;
  }
  bool input_ended() override { return keys.empty(); }
  uint32_t ticks() override {
    uint32_t t = now;
    now += tick_step;
    return t;
  }
};

}  // namespace kel::platform
