// What an installer offers: the programs its image carries and, behind them,
// every *.ARJ in its folder whose comment is an install script, read as the
// installer's own start-up reads them. Check of an image, of a folder laid out
// for shipping and of a floppy set all use these; a floppy set adds the rules of
// its disks through VolumePlaces.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "checks/archive_test.h"
#include "checks/install_checks.h"

namespace kel::pack {

// What the checks found of the menu, and what they count toward the verdict.
struct MenuCheck {
  std::vector<std::string> programs;  // the image's own program archives, in its order
  std::vector<std::string> offered;   // the archives offered beside it, as found
  size_t heap = 0;                    // what the catalog and the scripts take of the DOS heap
  int faults = 0;                     // archives whose test failed
  // The programs the menu shows (it holds 10).
  size_t shown() const;
};

// The message catalog of an image (its RESOURCE.ARJ part), as the installer
// loads it; heap grows by what it takes of the DOS installer's heap.
void check_image_catalog(const std::string& dos_path, const Part& part, Problems& problems, size_t& heap);

// The image's own parts: its catalog and the programs it carries (each checked
// and tested), no more programs than the menu shows.
void check_image_parts(const std::string& dos_path, const std::vector<Part>& parts, MenuCheck& menu,
                       Problems& problems, Problems& warnings);

// An archive beside the image, where the installer's search finds it.
struct BesideArchive {
  std::string name;   // as the folder lists it ("GAME.ARJ")
  std::string dos;    // its DOS path
  std::string shown;  // how a problem names it
};

// The *.ARJ files in the DOS folder (ending in '\'), in the order the
// installer's search lists them; each named by its host path.
std::vector<BesideArchive> archives_in_folder(const std::string& folder_dos);

// True when the installer offers the archive at dos: its comment, read as the
// start-up reads it, is an install script.
bool offered_beside(const std::string& dos);

// A floppy set's rule for the volumes of an archive offered beside the image:
// each on the disk its prompt asks for. Given, it replaces the plain check that
// every volume lies beside the first.
using VolumePlaces = std::function<void(const BesideArchive& archive, Problems& problems)>;

// Every archive offered beside the image, after menu.programs: offered once,
// its members and script checked, its volumes there (or placed), tested when
// they are all there; and a problem naming those the menu has no room for.
void check_beside_image(const std::vector<BesideArchive>& archives, MenuCheck& menu, Problems& problems,
                        Problems& warnings, const VolumePlaces& places = nullptr);

}  // namespace kel::pack
