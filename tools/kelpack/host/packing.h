// Packing the files of an archive into it: read and packed ahead on every core a
// batch at a time, written in order (the archive is the same as from one core),
// each file split into parts where a volume fills up; large files a stretch at a
// time straight into the archive or its volumes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/write/volume_writer.h"

namespace kel::pack {

// Files this large are packed a stretch at a time straight into the archive or
// its volumes rather than read whole; smaller ones are packed ahead on every core.
constexpr uint64_t kStreamFrom = 8u << 20;

struct InputFile {
  std::string host;
  std::string name;  // relative, '/' separators
  uint32_t dos_time;
  uint16_t mode;
  bool text;
  bool streamed = false;  // packed a stretch at a time (see kStreamFrom)
};

// Packs files with method (best: the slow parse) into writer's archive or
// volumes, with the progress line over their bytes. False when a file cannot be
// read or a write fails (the reason is printed).
bool pack_files(VolumeWriter& writer, const std::vector<InputFile>& files, int method, bool best);

}  // namespace kel::pack
