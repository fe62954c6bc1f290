/*
 * Renames an archive path to its next volume's name by rewriting the extension.
 */
#include "format/volume_name.h"

namespace kel {

void volume_digits(int volume, char out[3]) {
  out[0] = static_cast<char>('0' + volume / 10 % 10);
  out[1] = static_cast<char>('0' + volume % 10);
  out[2] = '\0';
}

bool next_volume_name(char* path, size_t size, int finished_volume) {
  char* dot = nullptr;
  for (char* p = path; *p; ++p)
    if (*p == '.') dot = p;
  if (dot == nullptr) return false;
  // There must be room for three characters after the dot and a NUL: DATA.ARJ after volume 1
  // becomes DATA.A01.
  if (static_cast<size_t>(dot - path) + 4 >= size) return false;
  char digits[3];
  volume_digits(finished_volume, digits);
  dot[1] = 'A';
  dot[2] = digits[0];
  dot[3] = digits[1];
  dot[4] = '\0';
  return true;
}

}  // namespace kel
