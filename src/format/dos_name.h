// DOS file names in the 8.3 form: one to eight name characters, then optionally a
// dot and one to three more. Name characters are letters (either case: the
// callers fold it), digits, the bytes 128 to 255 and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
#pragma once

#include <stddef.h>

namespace kel {

bool is_dos_name_char(unsigned char c);
// True when the length bytes at name are one name of the 8.3 form (no separators).
bool dos_name_fits(const char* name, size_t length);
// True when the length bytes at name are a DOS device's name (CON, NUL, AUX, PRN,
// CLOCK$, COM1-9, LPT1-9, any case), with or without an extension: DOS opens the
// device for such a name in every folder.
bool is_dos_device_name(const char* name, size_t length);
// The name DOS makes of a longer one (length bytes at name, no separators): upper
// case, cut to eight characters before the first dot and the extension behind it
// to three (up to any further dot). Writes it with its NUL into out (13 bytes)
// and returns its length. (Inline: the DOS engine leaves that to DOS itself.)
inline size_t dos_short_name(const char* name, size_t length, char* out) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  size_t dot = 0;
  while (dot < length && name[dot] != '.') ++dot;
  size_t n = 0;
  for (size_t i = 0; i < dot && i < 8; ++i) out[n++] = upper(name[i]);
  size_t kept = 0;
  for (size_t i = dot + 1; i < length && name[i] != '.' && kept < 3; ++i, ++kept) {
    if (kept == 0) out[n++] = '.';
    out[n++] = upper(name[i]);
  }
  out[n] = '\0';
  return n;
}

}  // namespace kel
