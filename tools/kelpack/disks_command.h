// kelpack disks: a floppy set, DISK1.IMG, DISK2.IMG, ... of one DOS format, with
// SETUP.EXE (an image that carries the catalog) and the programs' volumes laid
// out as the installer's disk prompts ask for them.
#pragma once

#include <string>

#include "image_command.h"

namespace kel::pack {

struct DisksOptions {
  std::string format;      // "720K", "1.44M", ...
  std::string folder = ".";  // where DISK1.IMG ... are written
  ImageOptions image;      // --code, --catalog, --engine, --force; the programs in image.beside
};

int disks_command(const DisksOptions& options);

}  // namespace kel::pack
