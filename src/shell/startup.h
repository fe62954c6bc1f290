// The installer from its entry to its exit status.
#pragma once

namespace kel {

// Exit statuses.
constexpr int kExitNormal = 0;
constexpr int kExitUsage = 1;
// A direct install (-F) that did not install every named archive completely.
constexpr int kExitIncomplete = 2;
constexpr int kExitStartupFailed = 255;

// argv[0] is the installer path in its DOS form. Returns the exit status.
int installer_main(int argc, const char* const* argv);

// Clears the shell's state (tests).
void shell_reset();

}  // namespace kel
