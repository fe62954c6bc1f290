#include "decode/output_window.h"

#include <cstring>

namespace kel {

OutputWindow::OutputWindow() { std::memset(buffer_, 0, sizeof buffer_); }

void OutputWindow::begin(OutputSink& sink, uint8_t* ring) {
  sink_ = &sink;
  ring_ = ring;
  if (ring_ != nullptr) std::memcpy(buffer_, ring_, kHistory);
  out = written_ = buffer_ + kHistory;
  flush_at = buffer_ + kHistory + kChunk;
}

void OutputWindow::flush() {
  if (out > written_) sink_->take(written_, static_cast<uint32_t>(out - written_));
  std::memmove(buffer_, out - kHistory, kHistory);
  out = written_ = buffer_ + kHistory;
}

void OutputWindow::end(uint32_t total) {
  if (out > written_) sink_->take(written_, static_cast<uint32_t>(out - written_));
  if (ring_ != nullptr) {
    // Ring position p holds the byte written last at a position congruent to p.
    uint32_t r = total % kRingSize;
    const uint8_t* last = out - kHistory;  // the last kRingSize bytes, oldest first
    std::memcpy(ring_ + r, last, static_cast<size_t>(kRingSize - r));
    std::memcpy(ring_, last + (kRingSize - r), r);
  }
  out = written_ = buffer_ + kHistory;
}

}  // namespace kel
