// kelpack check of what a user ships: a floppy set (DISK1.IMG, DISK2.IMG, ...)
// or a folder laid out for shipping. Beyond the checks of the installer image
// itself: every program the menu will offer is offered once, and every volume
// lies where the disk prompts send the user for it ("Insert Disk 02": disk 2).
#pragma once

#include <string>

namespace kel::pack {

// Prints each problem and a closing verdict; 0 when there is none, 1 otherwise.
int check_shipping_set(const std::string& path);

}  // namespace kel::pack
