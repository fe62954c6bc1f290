#include "format/dos_time.h"

namespace kel {
namespace {

// The calendar date of a day counted from 1970-01-01, in the proleptic Gregorian
// calendar (eras of 400 years, each 146097 days, so the leap rules fall out).
void civil_from_days(int32_t days, DosDateTime& t) {
  days += 719468;  // from 0000-03-01, so that the leap day ends a year
  int32_t era = (days >= 0 ? days : days - 146096) / 146097;
  int32_t day_of_era = days - era * 146097;
  int32_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int32_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int32_t shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
  t.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  t.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  t.year = static_cast<int>(year_of_era + era * 400 + (t.month <= 2 ? 1 : 0));
}

}  // namespace

uint32_t dos_stamp_pack(const DosDateTime& t) {
  if (t.year < 1980) return (static_cast<uint32_t>((1 << 5) | 1) << 16);
  int year = t.year > 2107 ? 2107 : t.year;
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (t.month << 5) | t.day);
  uint32_t time = static_cast<uint32_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return (date << 16) | time;
}

DosDateTime dos_stamp_unpack(uint32_t stamp) {
  DosDateTime t;
  uint32_t date = stamp >> 16;
  t.year = static_cast<int>(((date >> 9) & 0x7F) + 1980);
  t.month = static_cast<int>((date >> 5) & 0x0F);
  t.day = static_cast<int>(date & 0x1F);
  t.hour = static_cast<int>((stamp >> 11) & 0x1F);
  t.minute = static_cast<int>((stamp >> 5) & 0x3F);
  t.second = static_cast<int>((stamp & 0x1F) * 2);
  return t;
}

uint32_t dos_stamp_from_unix(int64_t unix_seconds, int32_t utc_offset) {
  // Format notes: only 64-bit additions, comparisons and shifts, and 32-bit
  // divisions, so that a 16-bit build needs no helpers of a C runtime.
  constexpr int64_t k1980 = 315532800;            // 1980-01-01 00:00:00
  constexpr int64_t k2108 = 4354819200;           // 2108-01-01 00:00:00
  constexpr uint64_t kEra = 146097ull * 86400u;   // 400 years: the calendar repeats
  int64_t local = unix_seconds + utc_offset;
  if (local < k1980) return dos_stamp_pack(DosDateTime{});
  auto t = static_cast<uint64_t>(local);
  if (local >= k2108) {
    // Past 2107 only the month, day and time are kept: the same moment of one era
    // after 1970 has them, and is still past 2107.
    for (uint64_t step = kEra << 29; step >= kEra; step >>= 1)
      if (t >= step) t -= step;
    t += kEra;
  }
  auto days = static_cast<uint32_t>(t >> 7) / 675u;  // 86400 = 128 * 675
  uint32_t second_of_day = static_cast<uint32_t>(t) - days * 86400u;
  DosDateTime stamp;
  civil_from_days(static_cast<int32_t>(days), stamp);
  stamp.hour = static_cast<int>(second_of_day / 3600);
  stamp.minute = static_cast<int>(second_of_day / 60 % 60);
  stamp.second = static_cast<int>(second_of_day % 60);
  return dos_stamp_pack(stamp);
}

}  // namespace kel
