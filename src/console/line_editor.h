// The installer's one text input: a field in the message area for editing a path.
#pragma once

#include <cstdint>

namespace kel {

// Edits buffer (buffer_size bytes) starting from preset. Returns the text's length
// after Enter (buffer holds it, NUL-terminated), or -1 after Escape.
int16_t edit_line(char* buffer, uint16_t buffer_size, const char* preset, const char* title, const char* prompt);

}  // namespace kel
