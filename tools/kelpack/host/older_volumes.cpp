/*
 * Warns on stderr about volume files with the archive's name beyond the new set, without removing
 * them.
 */
#include "host/older_volumes.h"

#include <cstdio>
#include <filesystem>

#include "archive/write/volume_writer.h"

namespace kel::pack {

void warn_of_older_volumes(const std::string& archive, int written) {
  std::string names;
  int count = 0;
  // Stops at the first number with no file. symlink_status counts a dangling link as present and a
  // status error as absent.
  for (int v = written; v <= kLastVolume; ++v, ++count) {
    std::error_code ec;
    std::string path = volume_path(archive, v);
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) break;
    names += (count == 0 ? "" : ", ") + path;
  }
  if (count > 0)
    std::fprintf(stderr,
                 "kelpack create: warning: %s %s left from an older set of this name and %s not part of this one\n",
                 names.c_str(), count == 1 ? "is" : "are", count == 1 ? "is" : "are");
}

}  // namespace kel::pack
