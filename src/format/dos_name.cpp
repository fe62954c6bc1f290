#include "format/dos_name.h"

namespace kel {

bool is_dos_name_char(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p)
    if (c == static_cast<unsigned char>(*p)) return true;
  return false;
}

bool dos_name_fits(const char* name, size_t length) {
  size_t base = 0;
  while (base < length && name[base] != '.') ++base;
  if (base == 0 || base > 8) return false;
  // A dot must be followed by an extension: "NAME." is no name of its own on DOS.
  size_t extension = base < length ? length - base - 1 : 0;
  if (base < length && (extension == 0 || extension > 3)) return false;
  for (size_t i = 0; i < length; ++i)
    if (i != base && !is_dos_name_char(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace kel
