#include "size_argument.h"

#include <cctype>

namespace kel::pack {

const char* const kSizeForms =
    "bytes (1457664), or a number with k, K or M, with or without B (720k, 1.44M, 1440KB); "
    "K is 1024 bytes, M 1024 K, and a floppy's size (360K, 720K, 1.2M, 1.44M) is what the formatted disk holds";

namespace {

// The DOS floppies by their size in K: a formatted disk's room for files (its
// size less boot sector, FATs and root folder).
struct Disk {
  uint64_t kilobytes;
  uint64_t room;
};
constexpr Disk kDisks[] = {{360, 362496}, {720, 730112}, {1200, 1213952}, {1440, 1457664}};

// The number before the suffix, in thousandths (1.44 gives 1440), or false.
bool read_number(const std::string& digits, uint64_t& thousandths) {
  uint64_t whole = 0, fraction = 0;
  size_t i = 0, fraction_digits = 0;
  bool any = false;
  for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i, any = true) {
    if (whole > (UINT64_MAX / 10 - 9) / 1000) return false;
    whole = whole * 10 + static_cast<uint64_t>(digits[i] - '0');
  }
  if (i < digits.size() && digits[i] == '.') {
    for (++i; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i, any = true) {
      if (++fraction_digits > 3) return false;
      fraction = fraction * 10 + static_cast<uint64_t>(digits[i] - '0');
    }
    for (size_t d = fraction_digits; d < 3; ++d) fraction *= 10;
  }
  thousandths = whole * 1000 + fraction;
  return any && i == digits.size();
}

}  // namespace

bool parse_size(const std::string& text, uint64_t& bytes, std::string& error) {
  size_t end = text.size();
  if (end > 0 && (text[end - 1] == 'B' || text[end - 1] == 'b')) --end;
  uint64_t unit = 1;
  char suffix = end > 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[end - 1]))) : '\0';
  if (suffix == 'K' || suffix == 'M') {
    unit = suffix == 'K' ? 1024 : 1024 * 1024;
    --end;
  } else if (end != text.size()) {
    end = text.size();  // a B alone is no suffix: "512B" is not a number
  }
  uint64_t thousandths = 0;
  if (!read_number(text.substr(0, end), thousandths)) {
    error = "\"" + text + "\" is not a size; give " + kSizeForms;
    return false;
  }
  // A floppy's "M" is 1000 K: 1.44M is the 1440K disk.
  for (const Disk& d : kDisks)
    if ((unit == 1024 && thousandths == d.kilobytes * 1000) || (unit == 1024 * 1024 && thousandths == d.kilobytes)) {
      bytes = d.room;
      return true;
    }
  if (unit == 1 && thousandths % 1000 != 0) {
    error = "\"" + text + "\": a number of bytes is whole; give " + std::string(kSizeForms);
    return false;
  }
  if (thousandths > UINT64_MAX / unit) {
    error = "\"" + text + "\" is too large";
    return false;
  }
  bytes = thousandths * unit / 1000;
  if (bytes < kSmallestVolume) {
    error = "\"" + text + "\": a volume holds at least " + std::to_string(kSmallestVolume) + " bytes";
    return false;
  }
  return true;
}

}  // namespace kel::pack
