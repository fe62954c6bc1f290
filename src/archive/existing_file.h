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

// The member's size bytes with their CRC-32 from file offset from on, written in
// text mode (each LF as CR LF) when text; whole: nothing may follow them (a part
// of a member split across volumes is followed by the rest).
ExistingFile existing_file_holds(const char* path, long long from, uint32_t size, uint32_t crc, bool text,
                                 bool whole);

}  // namespace kel
