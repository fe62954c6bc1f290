// What lies under the video buffer and the keyboard: a real terminal, or a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
  // The video mode the BIOS data area reports at start, and again after a
  // program ran (resume).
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

// The backend in use. Until one is installed, a QuietConsole serves.
ConsoleBackend& console_backend();
void console_install(std::unique_ptr<ConsoleBackend> backend);

// The backend until another is installed (the builder, the fuzz targets): no
// keys ever, text output dropped, the colour mode, and a clock that advances by
// one tick at every look so that waits on it end.
class QuietConsole : public ConsoleBackend {
 public:
  uint8_t initial_video_mode() override { return 3; }
  void write_stdout(const char*, size_t) override {}
  void present(const ScreenImage&) override {}
  void pump_keys(bool) override {}
  bool input_ended() override { return true; }
  uint32_t ticks() override { return now_++; }

 private:
  uint32_t now_ = 0;
};

}  // namespace kel::platform
