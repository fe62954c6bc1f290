/*
 * Checks names against the 8.3 rules and against DOS device names; both checks split the name at
 * its first dot.
 */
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
  // The first dot is skipped by i != base; with no dot, base equals length and nothing is skipped.
  // Any further dot fails the character check, so A.B.C is refused.
  for (size_t i = 0; i < length; ++i)
    if (i != base && !is_dos_name_char(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

namespace {

bool same_name(const char* name, size_t length, const char* device) {
  size_t n = 0;
  while (device[n] != '\0') ++n;
  if (n != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = name[i];
    // Only ASCII letters are folded, and the device names are stored in upper case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != device[i]) return false;
  }
  return true;
}

}  // namespace

// "NUL.TXT" below the target would swallow a member, "CON" print it.
bool is_dos_device_name(const char* name, size_t length) {
  // Trailing spaces before the dot are dropped, so "CON .TXT" matches CON.
  size_t base = 0;
  while (base < length && name[base] != '.') ++base;
  while (base > 0 && name[base - 1] == ' ') --base;
  static const char* const kDevices[] = {"CON", "NUL", "AUX", "PRN", "CLOCK$"};
  for (const char* device : kDevices)
    if (same_name(name, base, device)) return true;
  // COM and LPT need a fourth character from 1 to 9 and nothing else before the dot: lpt1.doc
  // matches, COM10 does not.
  if (base == 4 && (same_name(name, 3, "COM") || same_name(name, 3, "LPT")) && name[3] >= '1' && name[3] <= '9')
    return true;
  return false;
}

}  // namespace kel
