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

}  // namespace kel
