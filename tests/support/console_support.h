// A scripted console for tests: keys go in, cells come out.
#pragma once

#include <string>
#include <vector>

#include "scripted_console.h"

namespace kel {

// Installs a fresh scripted backend with the given keys and resets the video
// buffer, the screen state, the keyboard buffer and the screen-ready flag.
platform::ScriptedConsole& use_scripted_console(std::vector<int> keys = {}, uint8_t mode = 3);
// The characters of a screen row from column first, count cells long.
std::string screen_text(int row, int first = 0, int count = 80);
// The same from the screen as the backend last showed it (80 columns).
std::string snapshot_text(const platform::ScriptedConsole& console, int row, int first = 0, int count = 80);
uint8_t snapshot_attribute(const platform::ScriptedConsole& console, int column, int row);
// Empty drives A: and C: (C: current) over the given folders, and the archive
// layers' state as at start-up.
void reset_archive_machine(const std::string& a_folder, const std::string& c_folder);
// Parses the shipped catalog into the message index.
void load_shipped_catalog();

}  // namespace kel
