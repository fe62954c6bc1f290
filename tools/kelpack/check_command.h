// kelpack check (and kelpack test): everything the installer will meet in an
// archive or an installer image, checked before a user meets it.
#pragma once

#include <string>

namespace kel::pack {

// Prints each problem and a closing verdict; 0 when there is none, 1 otherwise.
int check_command(const std::string& file);

}  // namespace kel::pack
