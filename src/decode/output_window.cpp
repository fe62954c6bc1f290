#include "decode/output_window.h"

#include <cstring>

#include "archive/output.h"

namespace kel {

OutputWindow g_window;

void OutputWindow::begin() {
  std::memcpy(buffer_, g_ring, kHistory);
  out = written_ = buffer_ + kHistory;
  flush_at = buffer_ + kHistory + kChunk;
}

void OutputWindow::flush() {
  while (written_ < out) {
    long n = out - written_;
    uint16_t piece = static_cast<uint16_t>(n > 65535 ? 65535 : n);
    write_output(written_, piece);
    written_ += piece;
  }
  std::memmove(buffer_, out - kHistory, kHistory);
  out = written_ = buffer_ + kHistory;
}

void OutputWindow::end(uint32_t total) {
  flush();
  // Ring position p holds the byte written last at a position congruent to p.
  uint32_t r = total % kRingSize;
  const uint8_t* last = buffer_;  // the last kRingSize bytes, oldest first
  std::memcpy(g_ring + r, last, static_cast<size_t>(kRingSize - r));
  std::memcpy(g_ring, last + (kRingSize - r), r);
}

}  // namespace kel
