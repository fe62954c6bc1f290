// kelpack check (and kelpack test): everything the installer will meet in an
// archive or an installer image, checked before a user meets it.
#pragma once

#include <string>

#include "checks/archive_test.h"
#include "checks/install_checks.h"

namespace kel::pack {

// Prints each problem and a closing verdict; 0 when there is none, 1 otherwise.
int check_command(const std::string& file);
// kelpack test: the full check too, every member decoded and every rule the
// installer needs of names, scripts and the catalog.
int test_command(const std::string& file);

}  // namespace kel::pack
