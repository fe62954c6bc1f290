// The DOS services (INT 21h) the DOS host uses, each wrapped once, in
// dos_services.cpp. A set carry flag comes back as -1 (or false); the error
// code DOS gave is kept in dos_last_error.
#pragma once

#include <cstdint>

namespace kel::dos {

extern uint16_t dos_last_error;

// Files and handles.
int open_file(const char* path, uint8_t access);  // 3Dh: handle or -1
int create_file(const char* path, uint16_t attributes);  // 3Ch
int close_file(int handle);  // 3Eh: 0 or -1
int read_file(int handle, void* buffer, uint16_t count);  // 3Fh: bytes or -1
int write_file(int handle, const void* buffer, uint16_t count);  // 40h: bytes or -1
int delete_file(const char* path);  // 41h
// 42h: the new position, or -1.
int32_t seek_file(int handle, int32_t offset, uint8_t origin);
int get_attributes(const char* path, uint16_t& attributes);  // 4300h
int set_attributes(const char* path, uint16_t attributes);  // 4301h
int get_file_time(int handle, uint16_t& date, uint16_t& time);  // 5700h
int set_file_time(int handle, uint16_t date, uint16_t time);  // 5701h

// While waiting for the user: INT 28h (DOS is idle) and INT 2Fh AX=1680h (the
// rest of this time slice goes to other programs: Windows, OS/2, DOSBox and the
// multitaskers answer it). Where nothing answers, both return at once.
void release_time_slice();

// Folders and drives.
int make_directory(const char* path);  // 39h
int change_directory(const char* path);  // 3Bh
int get_current_drive();  // 19h: 0 = A:
void select_drive(int drive);  // 0Eh: 0 = A:
// 47h: the current directory of a drive (0 = current, 1 = A:) without drive and
// leading backslash, into 64 bytes.
int get_current_directory(int drive_number, char* text64);
struct FreeSpace {
  uint16_t sectors_per_cluster;  // 0xFFFF: no such drive
  uint16_t available_clusters;
  uint16_t bytes_per_sector;
  uint16_t total_clusters;
};
FreeSpace get_free_space(int drive_number);  // 36h

// Searches: the disk transfer area holds the search state and the result.
struct FindData {
  uint8_t reserved[21];
  uint8_t attribute;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];
} __attribute__((packed));
static_assert(sizeof(FindData) == 43);
void set_transfer_area(FindData* area);  // 1Ah
int find_first(const char* pattern, uint16_t attributes);  // 4Eh: 0 or -1
int find_next();  // 4Fh

// Interrupt vectors and DOS's own Ctrl-C checking.
struct FarPointer {
  uint16_t offset, segment;
};
FarPointer get_vector(uint8_t number);  // 35h
void set_vector(uint8_t number, FarPointer handler);  // 25h
uint8_t break_checking();  // 3300h: 1 when DOS checks for Ctrl-C in every call (BREAK ON)
void set_break_checking(uint8_t on);  // 3301h

// 0Dh: writes DOS's buffers and drops them, so that the next access reads the
// disk anew (a swapped floppy in a drive without a disk-change line).
void disk_reset();

// Process.
uint16_t version();  // 30h: major in the low byte
char switch_char();  // 3700h
int resize_memory(uint16_t segment, uint16_t paragraphs);  // 4Ah
// 4B00h: runs the program with the command tail (length byte, text, CR) in the
// current environment; the result is 0 or -1.
int execute(const char* program, const uint8_t* command_tail);
[[noreturn]] void terminate(uint8_t status);  // 4Ch
// 2524h: the critical-error handler fails every call (see start.S).
void fail_critical_errors();

}  // namespace kel::dos
