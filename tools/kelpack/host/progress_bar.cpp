/*
 * Draws one progress line on stderr, only when not quiet and stderr is a terminal, at most once
 * every 100 ms. One function-local bar is shared by the packing code and by ProgressConsole.
 * ProgressConsole erases the bar before stdout writes and feeds it the archive read position on
 * each tick. start must come before update; finish erases the bar and stops drawing until the next
 * start.
 */
#include "host/progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "archive/input.h"

namespace kel::pack {

bool g_quiet = false;

namespace {

constexpr int kBarWidth = 30;
constexpr int64_t kRedrawMs = 100;

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Divides by 1024 up to TiB: 1536 gives '1.5 KiB' and 900 gives '900 B'.
std::string amount(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  while (bytes >= 1024 && u < 4) {
    bytes /= 1024;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return text;
}

class ProgressConsole : public platform::ConsoleBackend {
 public:
  explicit ProgressConsole(std::unique_ptr<platform::ConsoleBackend> inner) : inner_(std::move(inner)) {}
  uint8_t initial_video_mode() override { return inner_->initial_video_mode(); }
  void write_stdout(const char* data, size_t size) override {
    progress().clear();
    inner_->write_stdout(data, size);
  }
  void present(const platform::ScreenImage& image) override { inner_->present(image); }
  void pump_keys(bool block) override { inner_->pump_keys(block); }
  bool input_ended() override { return inner_->input_ended(); }
  uint32_t ticks() override {
    int32_t at = archive_tell();
    if (at > 0) progress().update(static_cast<uint64_t>(at));
    return inner_->ticks();
  }
  void suspend() override { inner_->suspend(); }
  void resume() override { inner_->resume(); }
  void shutdown() override {
    progress().finish();
    inner_->shutdown();
  }

 private:
  std::unique_ptr<platform::ConsoleBackend> inner_;
};

}  // namespace

ProgressBar& progress() {
  static ProgressBar bar;
  return bar;
}

void ProgressBar::start(uint64_t total) {
  shown_ = !g_quiet && ::isatty(STDERR_FILENO);
  total_ = total;
  started_ms_ = now_ms();
  // Reset so the previous run's last draw time does not hold back this run's redraws.
  drawn_ms_ = 0;
}

void ProgressBar::update(uint64_t done) {
  if (!shown_) return;
  int64_t now = now_ms();
  if (now - drawn_ms_ < kRedrawMs) return;
  drawn_ms_ = now;
  draw(done);
}

void ProgressBar::draw(uint64_t done) {
  if (done > total_) done = total_;
  // Done 50 of total 200 fills 7 of 30 cells and shows 25%; a zero total shows a full bar.
  int filled = total_ == 0 ? kBarWidth : static_cast<int>(done * kBarWidth / total_);
  double seconds = static_cast<double>(now_ms() - started_ms_) / 1000.0;
  std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] ";
  char percent[16];
  std::snprintf(percent, sizeof percent, "%3d%% ", total_ == 0 ? 100 : static_cast<int>(done * 100 / total_));
  line += percent + amount(static_cast<double>(done)) + " of " + amount(static_cast<double>(total_));
  // The rate waits 0.2 s so the first draws do not divide by a near-zero time.
  if (seconds > 0.2) line += ", " + amount(static_cast<double>(done) / seconds) + "/s";
  line += "\x1b[K";
  // stdout is flushed first so its buffered text lands before the bar, not inside it. ESC[K clears
  // whatever a longer earlier line left behind.
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

void ProgressBar::finish() {
  clear();
  shown_ = false;
}

int progress_printf(const char* format, ...) {
  progress().clear();
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  return n;
}

std::unique_ptr<platform::ConsoleBackend> console_with_progress(std::unique_ptr<platform::ConsoleBackend> inner) {
  return std::make_unique<ProgressConsole>(std::move(inner));
}

}  // namespace kel::pack
