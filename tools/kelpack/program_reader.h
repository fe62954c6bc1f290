// Reads a program's archive (the archive, or a set by its first volume) whole
// into memory, as its files: each member joined from its parts across volumes,
// its bytes decoded and checked against their CRCs, and its packed data kept
// where the member came whole, so that writing it again copies it unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arj_writer.h"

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

// Reads host_path (the archive or a set's first volume; the others beside it).
// False, with the reason in error, when it cannot be read whole and sound.
bool read_program_archive(const std::string& host_path, ProgramArchive& program, std::string& error);

}  // namespace kel::pack
