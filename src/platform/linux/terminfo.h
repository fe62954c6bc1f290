// What terminfo knows of the terminal.
#pragma once

namespace kel::platform {

// The number of colours the terminal on fd offers; 8 when terminfo cannot tell.
int terminfo_colour_count(int fd);

}  // namespace kel::platform
