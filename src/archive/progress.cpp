/*
 * Redraws the spinner at one screen cell at most once every kSpinnerInterval BIOS ticks, cycling
 * through four characters. After the fourth character is drawn, it reads a key and returns to the
 * error point on Esc.
 */
#include "archive/progress.h"

#include "console/recovery.h"
#include "console/screen.h"
#include "console/windows.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace kel {

SpinnerState g_spinner;

namespace {
constexpr char kSpinner[4] = {'-', '\\', '|', '/'};
}

void progress_tick() {
  uint32_t t = platform::bios_ticks();
  if (t < g_spinner.next_tick) return;
  if (!g_screen_ready) return;
  g_spinner.next_tick = t + kSpinnerInterval;
  char text[2] = {kSpinner[g_spinner.position], '\0'};
  bool fourth = g_spinner.position == 3;
  g_spinner.position = (g_spinner.position + 1) % 4;
  set_cursor(kSpinnerColumn, kSpinnerRow);
  write_text(text);
  platform::console_present();
  if (fourth) {
    if (read_key() == platform::kKeyEscape) return_to_error_point();
  }
}

}  // namespace kel
