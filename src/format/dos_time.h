// DOS packed dates and times: the date in the high 16 bits (years since 1980 in
// bits 9-15, month 5-8, day 0-4), the time in the low 16 bits (hour 11-15,
// minute 5-10, seconds / 2 in 0-4), as ARJ headers, find results and the file
// services carry them.
#pragma once

#include <stdint.h>

namespace kel {

struct DosDateTime {
  int year = 1980;  // 1980 to 2107
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;   // kept to two-second steps by the packing
};

// Packs a local calendar time. Times before 1980 become 1980-01-01 00:00:00, the
// first a DOS date can hold; years after 2107 are held at 2107.
uint32_t dos_stamp_pack(const DosDateTime& t);
// The fields of a packed stamp, as stored (no check of their ranges).
DosDateTime dos_stamp_unpack(uint32_t stamp);
// The packed stamp of a UNIX time (seconds since 1970-01-01 00:00 UTC) seen in a
// zone utc_offset seconds east of UTC.
uint32_t dos_stamp_from_unix(int64_t unix_seconds, int32_t utc_offset);

}  // namespace kel
