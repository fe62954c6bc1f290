// The full-screen menu: set-up, key loop, installs, closing pages.
#pragma once

namespace kel {

// Runs the menu from the restart point on; returns the exit status.
int run_menu();

}  // namespace kel
