// What ships beside an installer image: the installer offers, behind its own
// programs, every *.ARJ in its folder whose comment is an install script. These
// checks read that folder as the installer will.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checks/install_checks.h"

namespace kel::pack {

struct BesideImage {
  std::vector<std::string> offered;  // the archives the menu offers, as found
  std::vector<std::string> to_test;  // the DOS paths of those whose volumes are all there
  size_t heap = 0;                   // what their scripts take of the DOS heap
};

// folder_dos is the DOS folder that holds the image ("A:\"); programs the names
// of the image's own program archives. Every archive offered beside it is
// checked (its members, its script); problems names a program offered twice, a
// set whose volumes are not all there, and more programs than the menu holds.
BesideImage check_beside_image(const std::string& folder_dos, const std::vector<std::string>& programs,
                               Problems& problems, Problems& warnings);

}  // namespace kel::pack
