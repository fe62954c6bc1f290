// Text from an archive (names, comments) as kelpack prints it to the user's
// terminal: control bytes as the installer's console shows them, as '?', and code
// page 437 characters as UTF-8, as the installer's teletype writes them (raw,
// 0x80-0x9F are control codes to an 8-bit terminal).
#pragma once

#include <cstddef>
#include <string>

namespace kel::pack {

std::string shown(const char* text, size_t length);
std::string shown(const char* text);

}  // namespace kel::pack
