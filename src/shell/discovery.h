// Completing the program table: the archive discovery of menu mode, and the
// direct installs of named mode.
#pragma once

namespace kel {

void discover_archives();
// Installs every named archive; false when any was left out, could not be read or
// installed, or skipped or damaged a member.
bool install_named_archives();

}  // namespace kel
