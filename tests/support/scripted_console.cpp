#include "scripted_console.h"

#include "platform/keyboard.h"

namespace kel::platform {

void ScriptedConsole::pump_keys(bool block) {
  // One key at a time, and only into an empty buffer: the way a person types.
  if (keys.empty() || bios_key_waiting_raw()) return;
  if (keys.front().not_before_tick > now) {
    if (!block) return;
    now = keys.front().not_before_tick;  // time passes while the program waits
    held_screens.push_back(shown_cells);
  }
  keyboard_push(keys.front().code);
  keys.pop_front();
}

}  // namespace kel::platform
