// The walk over the volumes of one archive, one rule for the installer's driver
// and for kelpack's listing and test: where a volume's main header is looked for,
// and which volume comes next.
#pragma once

#include <cstdint>

namespace kel {

// Where the walk stands: the volume's number (1 for the archive itself) and the
// offset its main header is looked for from (the caller's offset in the first
// volume, where an archive may lie inside an installer image; 0 in the others).
struct VolumeWalk {
  int number = 1;
  int32_t start = 0;
};

// Finds the main header of the open volume from the walk's start and positions
// the input at it. Its offset, or -1 when there is no archive.
int32_t find_main_header(const VolumeWalk& walk);
// After a volume whose main header said that it continues: rewrites path (80
// bytes) to the next volume and moves the walk on. False when no volume follows
// (no such flag, or a path without a '.').
bool next_volume(char* path, uint16_t continues, VolumeWalk& walk);

}  // namespace kel
