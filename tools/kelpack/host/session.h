// What every kelpack command shares: the console without keyboard, the shipped
// catalog for the installer's messages, and drives over the host files it names.
#pragma once

#include <string>

namespace kel::pack {

constexpr int kExitOk = 0;
constexpr int kExitDamage = 1;
constexpr int kExitUsage = 2;

// Sets up the console, the catalog and the CRC table.
void start_session();
// Maps drive letter to the folder of host_file and returns the file's DOS path,
// or an empty text when the path would not fit the installer's 80-byte paths.
std::string map_host_file(char letter, const std::string& host_file);
// Starts a session with file on drive A: and returns its DOS path, or empty (with
// a message) when the file cannot be read or its path is too long for the installer.
std::string open_session(const std::string& file);
// The catalog message as text (for reports printed by the tool itself).
std::string message(int number);

}  // namespace kel::pack
