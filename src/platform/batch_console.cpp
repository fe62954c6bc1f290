/*
 * A console backend for runs without a screen: teletype text goes straight to standard output,
 * present and pump_keys do nothing, input has always ended so no key ever arrives, and the clock
 * is the host's monotonic time counted in BIOS ticks.
 */
#include "platform/batch_console.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/video.h"

namespace kel::platform {
namespace {

class BatchConsole : public ConsoleBackend {
 public:
  uint8_t initial_video_mode() override { return kModeNotText; }
  void write_stdout(const char* data, size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(STDOUT_FILENO, data, size);
      // An interrupted write is retried; an error or a zero-byte write drops the rest of the text.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  void present(const ScreenImage&) override {}
  void pump_keys(bool) override {}
  bool input_ended() override { return true; }
  uint32_t ticks() override {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // At 18.2065 ticks per second, 10 seconds of monotonic time give 182 ticks.
    return static_cast<uint32_t>(now.tv_sec * 18.2065 + now.tv_nsec / 1e9 * 18.2065);
  }
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_batch_console() { return std::make_unique<BatchConsole>(); }

}  // namespace kel::platform
