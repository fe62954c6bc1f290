// What the installer would show or make otherwise than a script's author meant:
// text saved as UTF-8 (the DOS screen shows code page 437), folder names DOS
// would cut or refuse, and texts too long for their place on the screen.
#pragma once

#include <string>

#include "checks/install_checks.h"

namespace kel::pack {

// comment is an archive's comment. problems receives what goes wrong (a folder
// that DOS names otherwise than the script), warnings what shows wrongly.
void check_script_display(const std::string& comment, Problems& problems, Problems& warnings);

}  // namespace kel::pack
