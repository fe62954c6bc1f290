/*
 * Finds a volume's main header from the walk's start and seeks the input to it. It also moves the
 * walk on to the next volume's name and number, with a start of 0.
 */
#include "archive/volumes.h"

#include "archive/headers.h"
#include "archive/input.h"
#include "format/volume_name.h"

namespace kel {

int32_t find_main_header(const VolumeWalk& walk) {
  int32_t pos = find_header(walk.start);
  if (pos < 0 || archive_seek(pos, Origin::start) != 0) return -1;
  return pos;
}

bool next_volume(char* path, uint16_t continues, VolumeWalk& walk) {
  if (!continues || !next_volume_name(path, kPathSize, walk.number)) return false;
  ++walk.number;
  walk.start = 0;
  return true;
}

}  // namespace kel
