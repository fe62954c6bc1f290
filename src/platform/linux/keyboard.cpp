/*
 * Keeps typed keys as a byte queue in the DOS manner: a code below 256 is one byte, and a code
 * from 256 up is a 0 followed by its scan code. The console backend, a QuietConsole until
 * console_install replaces it, is asked for more keys only when the queue is empty, without
 * waiting or, in keyboard_wait, waiting.
 */
#include "platform/keyboard.h"

#include <deque>

#include "platform/linux/console_backend.h"
#include "platform/video.h"

namespace kel::platform {
namespace {

std::deque<uint8_t> g_buffer;
std::unique_ptr<ConsoleBackend> g_backend;

}  // namespace

ConsoleBackend& console_backend() {
  if (!g_backend) g_backend = std::make_unique<QuietConsole>();
  return *g_backend;
}

void console_install(std::unique_ptr<ConsoleBackend> backend) { g_backend = std::move(backend); }

bool bios_key_waiting_raw() { return !g_buffer.empty(); }

bool bios_key_waiting() {
  // Polls without blocking, so a check never stalls the program.
  if (g_buffer.empty()) console_backend().pump_keys(false);
  return !g_buffer.empty();
}

uint8_t dos_read_char() {
  if (g_buffer.empty()) return 0;
  uint8_t c = g_buffer.front();
  g_buffer.pop_front();
  return c;
}

void keyboard_wait() {
  if (!g_buffer.empty()) return;
  // Shows the screen before blocking, so the user sees what is asked.
  console_present();
  console_backend().pump_keys(true);
}

bool keyboard_exhausted() {
  if (!g_buffer.empty()) return false;
  console_backend().pump_keys(false);
  // Only an empty queue after a last poll and ended input counts as exhausted.
  return g_buffer.empty() && console_backend().input_ended();
}

void keyboard_push(int key_code) {
  if (key_code <= 0) return;
  if (key_code < 256) {
    g_buffer.push_back(static_cast<uint8_t>(key_code));
  } else {
    // F1, code 315, is queued as 0 then 59.
    g_buffer.push_back(0);
    g_buffer.push_back(static_cast<uint8_t>(key_code - 256));
  }
}

void keyboard_reset() { g_buffer.clear(); }

uint32_t bios_ticks() { return console_backend().ticks(); }

}  // namespace kel::platform
