/*
 * A console backend for runs without a terminal: text goes through standard output and is flushed
 * at shutdown, screens are dropped, input has always ended, and ticks come from the host's
 * monotonic clock.
 */
#include "platform/linux/batch_console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/video.h"

namespace kel::platform {
namespace {

class BatchConsole : public ConsoleBackend {
 public:
  uint8_t initial_video_mode() override { return kModeNotText; }
  // Through the C library's standard output, in order with the tool's own text.
  void write_stdout(const char* data, size_t size) override { std::fwrite(data, 1, size, stdout); }
  void shutdown() override { std::fflush(stdout); }
  void present(const ScreenImage&) override {}
  void pump_keys(bool) override {}
  bool input_ended() override { return true; }
  uint32_t ticks() override {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds each scale by 18.2065 ticks per second, so 10.5 s gives 191 ticks.
    return static_cast<uint32_t>(now.tv_sec * 18.2065 + now.tv_nsec / 1e9 * 18.2065);
  }
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_batch_console() { return std::make_unique<BatchConsole>(); }

}  // namespace kel::platform
