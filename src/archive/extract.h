// Extraction of one member to a file or into the memory block.
#pragma once

#include <cstdint>

#include "archive/headers.h"

namespace kel {

// The member last extracted in memory mode, followed by a NUL; none at start.
extern uint8_t* g_memory_block;
// Set when extract_file opened an output file for the member (tools and the driver).
extern bool g_output_opened;
// The path of that file, empty when the member in work opened none: the only
// path a failed extraction may delete.
extern char g_output_path[kPathSize];
// Forgets the output of the member before (a new member starts).
void forget_output();
// Forgets the member that went on in the next volume (an archive starts): only a
// continuation of the member the last volume left unfinished is extracted.
void forget_split_member();
// Message 106 was shown (tools count damage with it).
extern int g_crc_errors;

constexpr uint32_t kLargestMemoryMember = 65534;

int extract_file(ArchiveEntry* entry);
// Copies or decodes the member's data to the output set up, with the running CRC.
void extract_data();
int check_member(const char* name);
void skip_member();
void copy_stored();
int make_directories(const char* path);
int stamp_exe_locator(int handle, const char* path);
void* checked_alloc(uint16_t size);
// Closes the output file if one is open (recovery).
void close_output();

// The installer's distribution code, stamped into extracted executables.
extern char g_distribution_code[3];

}  // namespace kel
