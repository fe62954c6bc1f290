// The program's own surroundings as DOS hands them over: the PSP (command
// tail, environment segment) and the environment block (variables, then the
// program's own path on DOS 3.0 and later).
#pragma once

#include <cstdint>

extern "C" uint16_t dos_psp_segment;  // kept by the start-up code

namespace kel::dos {

// The command tail (PSP:80h), NUL-terminated, without the trailing CR.
void command_tail(char* text128);
// The value of an environment variable into a buffer of `size` bytes; false
// when the variable is missing or does not fit.
bool environment_value(const char* name, char* value, uint16_t size);
// The program's own path from behind the environment's variables; false when
// DOS gave none (before 3.0) or it does not fit.
bool program_path(char* path, uint16_t size);
// The data segment's paragraph.
uint16_t data_segment();

}  // namespace kel::dos
