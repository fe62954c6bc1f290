// kelpack check (and kelpack test): everything the installer will meet in an
// archive or an installer image, checked before a user meets it.
#pragma once

#include <cstddef>
#include <string>

#include "checks/archive_test.h"
#include "checks/install_checks.h"

namespace kel::pack {

// Prints each problem and a closing verdict; 0 when there is none, 1 otherwise.
int check_command(const std::string& file);
// kelpack test: the full check too, every member decoded and every rule the
// installer needs of names, scripts and the catalog.
int test_command(const std::string& file);

// The message catalog of an image (its RESOURCE.ARJ part), as the installer
// loads it; heap grows by what it takes of the DOS installer's heap.
void check_image_catalog(const std::string& dos_path, const Part& part, Problems& problems, size_t& heap);

}  // namespace kel::pack
