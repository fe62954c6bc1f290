#include "fs/member_name.h"

#include <cstring>

#include "format/dos_name.h"

namespace kel {
namespace {

bool is_separator(unsigned char c) { return c == '\\' || c == '/'; }
bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Bytes no DOS name holds; as part of a path they would name a drive, match
// other files or be taken by the command interpreter. DOS refuses to create a
// file whose name holds + , ; = [ or ] (they separate a command's arguments), so
// such a member could only stop the install on DOS: it is refused everywhere.
bool is_forbidden(unsigned char c) {
  switch (c) {
    case 127: case ':': case '?': case '*': case '<': case '>': case '|': case '"':
    case '+': case ',': case ';': case '=': case '[': case ']':
      return true;
    default:
      return c < 32;
  }
}

}  // namespace

namespace {

// A DOS name is a base name of its own and at most one extension. DOS refuses to
// create a name of two dots ("A.B.C" stops the install there), takes a leading
// dot for an empty base (".HIDDEN" becomes ".HID") and drops or ends at a blank:
// the file would not be the one named, or not be made at all.
bool acceptable_component(const char* component, size_t length) {
  if (length == 0 || component[0] == '.') return false;  // also ".", ".." and dots only
  size_t dots = 0;
  for (size_t i = 0; i < length; ++i) {
    if (component[i] == ' ') return false;
    if (component[i] == '.') ++dots;
  }
  if (dots > 1 || component[length - 1] == '.') return false;
  return !is_dos_device_name(component, length);
}

}  // namespace

bool reduce_member_name(const char* stored, char* out) {
  out[0] = '\0';
  const auto* p = reinterpret_cast<const unsigned char*>(stored);
  for (;;) {
    if (is_separator(p[0])) {
      ++p;
    } else if (is_letter(p[0]) && p[1] == ':') {
      p += 2;
    } else {
      break;
    }
  }
  char work[kPathSize];
  size_t n = 0;
  for (; *p != 0; ++p) {
    unsigned char c = *p;
    if (is_forbidden(c)) return false;
    if (is_separator(c)) {
      if (n > 0 && work[n - 1] == '\\') continue;  // a doubled separator inside the name
      c = '\\';
    }
    if (n + 1 >= sizeof work) return false;
    work[n++] = static_cast<char>(c);
  }
  work[n] = '\0';
  if (n == 0 || work[n - 1] == '\\') return false;
  for (const char* c = work;;) {
    const char* end = std::strchr(c, '\\');
    size_t length = end != nullptr ? static_cast<size_t>(end - c) : std::strlen(c);
    if (!acceptable_component(c, length)) return false;
    if (end == nullptr) break;
    c = end + 1;
  }
  std::memcpy(out, work, n + 1);
  return true;
}

bool is_dos_path_text(const char* text, bool may_name_drive) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (may_name_drive && is_letter(p[0]) && p[1] == ':') p += 2;
  for (; *p != 0; ++p)
    if (is_forbidden(*p)) return false;
  return true;
}

bool place_member_name(const char* target, char* path) {
  char relative[kPathSize];
  if (!reduce_member_name(path, relative)) return false;
  // The target as compose_path makes it, with the separator a member goes behind.
  // The reduced name has no drive, no leading separator and no dot components, so
  // joining it there is its composition; the whole must fit in 79 characters.
  char anchor[kPathSize] = "X";
  if (compose_path(target, anchor, nullptr, 0) == nullptr) return false;
  size_t anchor_length = std::strlen(anchor) - 1;
  size_t relative_length = std::strlen(relative);
  if (anchor_length + relative_length > kPathSize - 1) return false;
  for (size_t i = 0; i <= relative_length; ++i)
    anchor[anchor_length + i] = static_cast<char>(upper(static_cast<unsigned char>(relative[i])));
  std::memcpy(path, anchor, anchor_length + relative_length + 1);
  return true;
}

}  // namespace kel
