// Completing the program table: the archive discovery of menu mode, and the
// direct installs of named mode.
#pragma once

namespace kel {

void discover_archives();
void install_named_archives();

}  // namespace kel
