// A program's archive held in memory as its files, to be written again as
// volumes of other sizes (kelpack's floppy sets): each file whole, its bytes as
// installed, and its packed data kept when it came in one part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/write/arj_writer.h"

namespace kel::pack {

struct ProgramFile {
  MemberRecord record;           // the whole file: name, type, time, mode, method, sizes, CRC
  std::vector<uint8_t> data;     // its bytes as installed (before any CR LF)
  std::vector<uint8_t> packed;   // its packed data when it came in one part; else empty
  bool came_whole = false;
  bool unfinished = false;       // its last part read says it goes on in a next volume
};

struct ProgramArchive {
  std::string name;      // the archive's DOS name: "MYAPP.ARJ"
  std::string comment;   // the install script
  std::vector<ProgramFile> files;
  int volumes = 0;       // the files it came in
};

}  // namespace kel::pack
