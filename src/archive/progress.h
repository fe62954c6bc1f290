// The spinner that turns while an archive is read, and the Esc test it carries.
#pragma once

#include <cstdint>

namespace kel {

constexpr uint32_t kSpinnerInterval = 5;  // BIOS ticks
constexpr int kSpinnerColumn = 77;
constexpr int kSpinnerRow = 17;

struct SpinnerState {
  uint32_t next_tick = 0;
  int position = 0;  // index into "-\|/"
};
extern SpinnerState g_spinner;

// Advances the spinner when its time has come; Esc read after the fourth
// character returns to the error point.
void progress_tick();

}  // namespace kel
