// The canonical form of every path the installer uses: drive letter, colon,
// backslashes, upper case, no "." or ".." components.
#pragma once

#include <cstddef>

namespace kel {

constexpr size_t kPathSize = 80;  // 79 characters and the terminator

// Composes path (an 80-byte buffer, rewritten in place) against base, or against
// the current drive and directory when base is null. default_extension (".ARJ")
// is added when the last component has no dot; directory_flag asks for a
// trailing backslash (ignored when a default extension is given).
// Returns path, or null when a current directory cannot be had or the result
// would not fit in 80 bytes; path then holds what the first steps made of it.
char* compose_path(const char* base, char* path, const char* default_extension, int directory_flag);

}  // namespace kel
