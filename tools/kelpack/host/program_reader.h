// Reads a program's archive (the archive, or a set by its first volume) whole
// into memory, as its files: each member joined from its parts across volumes,
// its bytes decoded and checked against their CRCs, and its packed data kept
// where the member came whole, so that writing it again copies it unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/write/program_files.h"

namespace kel::pack {


// Reads host_path (the archive or a set's first volume; the others beside it).
// False, with the reason in error, when it cannot be read whole and sound.
bool read_program_archive(const std::string& host_path, ProgramArchive& program, std::string& error);

}  // namespace kel::pack
