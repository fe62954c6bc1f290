// The progress line kelpack draws on standard error while it packs, tests or
// extracts: a bar, the bytes done of the total and the rate. Drawn only when
// standard error is a terminal and --quiet was not given; a pipe or a log file
// gets nothing of it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/linux/console_backend.h"

namespace kel::pack {

// Set by the command line: --quiet.
extern bool g_quiet;

class ProgressBar {
 public:
  // Starts a bar over total bytes (when progress is shown at all).
  void start(uint64_t total);
  // Redraws with done bytes, at most ten times a second.
  void update(uint64_t done);
  // Clears the line, so what follows starts on a clean one.
  void clear();
  void finish();

 private:
  void draw(uint64_t done);

  bool shown_ = false;
  bool drawn_ = false;
  uint64_t total_ = 0;
  int64_t started_ms_ = 0;
  int64_t drawn_ms_ = 0;
};

// The one bar of a kelpack run.
ProgressBar& progress();

// printf to standard output, the bar's line cleared first.
int progress_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The console for a session whose archive reading draws the bar: it forwards to
// inner and, as the reader's spinner asks for the time, shows the read position
// of the archive; text to standard output first clears the bar's line.
std::unique_ptr<platform::ConsoleBackend> console_with_progress(std::unique_ptr<platform::ConsoleBackend> inner);

}  // namespace kel::pack
