// Whether a file already in place holds a member as the installer would write
// it: the member is skipped when the file has its date and time, and the install
// is complete only when the file's content is the member's too.
#pragma once

#include <cstdint>

namespace kel {

struct ExistingFile {
  bool holds = false;  // the file's first bytes are the member's (and, whole, nothing else)
  long long end = -1;  // where in the file the member's bytes end (text: after CR LF)
};

// The member's size bytes with their CRC-32, written in text mode (each LF as
// CR LF) when text; whole: nothing may follow them (a member split across
// volumes has only its first part here).
ExistingFile existing_file_holds(const char* path, uint32_t size, uint32_t crc, bool text, bool whole);

}  // namespace kel
