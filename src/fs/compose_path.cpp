#include "fs/compose_path.h"

#include <cstring>

#include "platform/drives.h"

namespace kel {
namespace {

// The work text: at most 79 characters, never written past.
struct WorkText {
  char text[kPathSize] = {};
  size_t length = 0;
  bool overflow = false;

  void append(const char* s, size_t n) {
    if (length + n > kPathSize - 1) {
      overflow = true;
      return;
    }
    std::memcpy(text + length, s, n);
    length += n;
    text[length] = '\0';
  }
  void append(const char* s) { append(s, std::strlen(s)); }
  void append(char c) { append(&c, 1); }
  void erase(size_t from, size_t count) {
    std::memmove(text + from, text + from + count, length - from - count + 1);
    length -= count;
  }
};

// Current directory of a drive (DOS number: 0 current, 1 = A:) in the form
// "X:\DIR", or nothing when DOS reports an error.
bool start_with_current_directory(WorkText& work, int drive_number) {
  char dir[platform::kCurrentDirectorySize];
  if (!platform::dos_get_current_directory(drive_number, dir)) return false;
  int index = drive_number == 0 ? platform::dos_get_current_drive() : drive_number - 1;
  work.append(static_cast<char>('A' + index));
  work.append(":\\");
  work.append(dir);
  return true;
}

// Removes ".", ".." and doubled backslashes; the scan starts behind a drive's colon.
void normalise(WorkText& w) {
  size_t start = (w.length >= 2 && w.text[1] == ':') ? 2 : 0;
  size_t i = start;
  while (i < w.length) {
    if (w.text[i] != '\\') {
      ++i;
      continue;
    }
    char next = w.text[i + 1];
    if (next == '\\') {
      w.erase(i, 1);
      continue;
    }
    if (next == '.') {
      char after = w.text[i + 2];
      if (after == '\\' || after == '\0') {  // "." component
        w.erase(i, 2);
        continue;
      }
      if (after == '.' && (w.text[i + 3] == '\\' || w.text[i + 3] == '\0')) {  // ".." component
        // Step back from the backslash in front of the dots to the previous
        // backslash, or to just behind the drive's colon.
        size_t from = 0;
        for (size_t pos = i; pos > 0;) {
          --pos;
          if (w.text[pos] == '\\') {
            from = pos;
            break;
          }
          if (w.text[pos] == ':') {
            from = pos + 1;
            break;
          }
        }
        w.erase(from, i + 3 - from);
        i = from;
        continue;
      }
    }
    ++i;
  }
}

}  // namespace

char* compose_path(const char* base, char* path, const char* default_extension, int directory_flag) {
  // DOS names: backslashes, upper case.
  path[kPathSize - 1] = '\0';
  for (char* p = path; *p; ++p) {
    if (*p == '/') *p = '\\';
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
  }
  // A drive prefix is taken off; it decides where the path starts.
  int drive = 0;
  if (path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':') {
    drive = path[0] - 'A' + 1;
    std::memmove(path, path + 2, std::strlen(path + 2) + 1);
  }
  // Where the path starts: the drive root for "X:\\...", that drive's current
  // directory for "X:...", else base, else the current drive and directory.
  WorkText work;
  bool absolute = path[0] == '\\';
  if (drive != 0 && absolute) {
    work.append(static_cast<char>('A' + drive - 1));
    work.append(':');
  } else if (drive != 0) {
    if (!start_with_current_directory(work, drive)) return nullptr;
  } else if (base != nullptr) {
    work.append(base);
  } else {
    if (!start_with_current_directory(work, 0)) return nullptr;
  }
  if (work.overflow) return nullptr;
  // A path from a root keeps only the drive of the start; any other is
  // appended below it.
  if (absolute) {
    if (work.length >= 2 && work.text[1] == ':') {
      work.length = 2;
      work.text[2] = '\0';
    } else {
      work.length = 0;
      work.text[0] = '\0';
    }
    work.append(path);
  } else {
    // A base that ends in a backslash takes the path directly: the doubled
    // separator would go in the normalising anyway, and it must not take the
    // place of the 79th character.
    if (work.length == 0 || work.text[work.length - 1] != '\\') work.append('\\');
    work.append(path);
  }
  if (work.overflow) return nullptr;
  // No "." or ".." components and no doubled separators are left.
  normalise(work);
  const char* last_backslash = std::strrchr(work.text, '\\');
  // A last component without a dot gets the default extension.
  if (default_extension != nullptr) {
    if (last_backslash != nullptr && std::strchr(last_backslash, '.') == nullptr) work.append(default_extension);
  } else if (directory_flag == 1 && last_backslash != nullptr && last_backslash[1] != '\0') {
    // A directory ends in a backslash, so that names can be appended to it.
    work.append('\\');
  }
  if (work.overflow) return nullptr;
  // Only a whole result replaces the caller's path.
  std::memcpy(path, work.text, work.length + 1);
  return path;
}

}  // namespace kel
