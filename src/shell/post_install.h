// What follows an install from the menu: the distribution-code stamp, the start
// batch file, and the command run in the target directory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/program_table.h"

namespace kel {

// The distribution code is stored in the CONFECT file at bytes 90 and 91, each
// character combined by exclusive-or with this mask. Programs that read the
// stamp undo it with the same mask.
constexpr uint8_t kDistributionCodeMask = 0x4B;
constexpr long kStampOffset = 90;
constexpr int kLongestCommandTail = 123;

int stamp_distribution_code(const char* path, const char* code);
// Expands template into the command buffer; with a path, writes it there as text.
int write_command_text(const char* path, const char* text_template, const char* target);
int change_to_directory(char* path);

// The three actions for an installed entry; each runs when its value is there.
void stamp_confect_file(const ProgramEntry& entry, const char* target);
// True for a batch file's name as the batch directory takes it: one to eight
// characters of a DOS name, no dot, no separator, no drive, no device.
bool is_plain_batch_name(const char* name, size_t length);
// Writes the start batch file; its composed path goes to batch_path (80 bytes).
// False when it was not written (a name that is not plain, a batch directory
// that is missing, a file that cannot be made).
bool write_start_batch(const ProgramEntry& entry, const char* target, char* batch_path);
// True when the EXEC value, expanded for target, fits in a command tail with the
// interpreter's switch; a longer command is not run (DOS would cut it).
bool exec_command_fits(const ProgramEntry& entry, const char* target);
// Runs the EXEC value in the target directory; then returns to the restart point.
[[noreturn]] void run_exec_command(const ProgramEntry& entry, char* target);

}  // namespace kel
