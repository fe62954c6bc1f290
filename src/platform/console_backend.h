// What lies under the video buffer and the keyboard: a real terminal, or a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kel::platform {

struct ScreenImage {
  const uint8_t* cells;  // (character, attribute) pairs, row after row
  int columns;
  int rows;
  uint8_t mode;
  int cursor_column;
  int cursor_row;
  uint16_t cursor_shape;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // The video mode the BIOS data area reports at start.
  virtual uint8_t initial_video_mode() = 0;
  // Teletype text before the screen is shown: the host's standard output.
  virtual void write_stdout(const char* data, size_t size) = 0;
  // Shows the screen (only what changed since the last call).
  virtual void present(const ScreenImage& image) = 0;
  // Delivers waiting keys into the keyboard buffer; with block, waits until at least
  // one arrives or the input has ended.
  virtual void pump_keys(bool block) = 0;
  // True when no further key can ever arrive.
  virtual bool input_ended() = 0;
  // BIOS tick count, 18.2 per second.
  virtual uint32_t ticks() = 0;
  // Hands the terminal to a child program and takes it back.
  virtual void suspend() {}
  virtual void resume() {}
  // Restores the terminal; the last screen stays readable.
  virtual void shutdown() {}
};

// True when the keyboard buffer holds a character; never asks the backend.
bool bios_key_waiting_raw();

// The backend in use. Until one is installed, a scripted backend with no keys serves.
ConsoleBackend& console_backend();
void console_install(std::unique_ptr<ConsoleBackend> backend);

// A backend for tests: keys come from a script, standard output is collected,
// time advances by a fixed step at every look at the clock.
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
  bool input_ended() override { return keys.empty(); }
  uint32_t ticks() override {
    uint32_t t = now;
    now += tick_step;
    return t;
  }
};

}  // namespace kel::platform
