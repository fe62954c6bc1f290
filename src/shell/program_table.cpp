/*
 * Defines the shared installer state and copy_cut, which keeps at most size − 1 characters, then
 * terminates.
 */
#include "shell/program_table.h"

#include <cstring>

namespace kel {

ShellState g_shell;

void copy_cut(char* destination, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = text == nullptr ? 0 : strnlen(text, size - 1);
  if (n > 0) std::memcpy(destination, text, n);
  destination[n] = '\0';
}

}  // namespace kel
