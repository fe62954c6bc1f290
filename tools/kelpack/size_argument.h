// Sizes on kelpack's command line (--volume-size), typed as arj and 7-Zip users
// type them: bytes, or a number with k, K or M, with or without B.
#pragma once

#include <cstdint>
#include <string>

namespace kel::pack {

// The smallest volume kelpack writes.
constexpr uint64_t kSmallestVolume = 1024;

// Reads text as a size in bytes. K is 1024 bytes and M 1024 K (as 7-Zip counts),
// a number may have a decimal fraction ("1.5M"), and the suffix is any case with
// or without B ("720k", "1440KB", "2M", "2mb"). A size that names a DOS floppy
// disk (360K, 720K, 1.2M or 1200K, 1.44M or 1440K) means what a freshly formatted
// disk of that kind holds for files: 362496, 730112, 1213952 and 1457664 bytes.
// On failure, error says what was wrong and what is accepted.
bool parse_size(const std::string& text, uint64_t& bytes, std::string& error);

// What --volume-size accepts, for messages and help.
extern const char* const kSizeForms;

}  // namespace kel::pack
