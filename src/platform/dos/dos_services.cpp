// Every INT 21h call of the DOS host. Pointers are offsets in the data
// segment, which DS and ES always hold.
#include "platform/dos/dos_services.h"

#include "platform/dos/program_segment.h"

namespace kel::dos {

// The AX of the last failed call, DOS's error code; only failures set it, so a later success
// leaves it unchanged.
uint16_t dos_last_error = 0;

namespace {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0;
};

uint16_t offset_of(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// Calls DOS; true when it succeeded (carry clear).
__attribute__((noinline)) bool call_dos(Registers& r) {
  bool carry;
  uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si;
  asm volatile("int $0x21\n\tsetc %[carry]"
               : [carry] "=m"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si)
               :
               : "memory", "di");
  r = Registers{ax, bx, cx, dx, si};
  if (carry) dos_last_error = ax;
  return !carry;
}

}  // namespace

// AL is the access mode; the handle comes back in AX, or -1 with dos_last_error set, as in the
// other calls of this file.
int open_file(const char* path, uint8_t access) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | access);
  r.dx = offset_of(path);
  return call_dos(r) ? r.ax : -1;
}

int create_file(const char* path, uint16_t attributes) {
  Registers r;
  r.ax = 0x3C00;
  r.cx = attributes;
  r.dx = offset_of(path);
  return call_dos(r) ? r.ax : -1;
}

int close_file(int handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  return call_dos(r) ? 0 : -1;
}

// Returns the byte count DOS read, which can be less than count; zero means end of file.
int read_file(int handle, void* buffer, uint16_t count) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.dx = offset_of(buffer);
  return call_dos(r) ? r.ax : -1;
}

int write_file(int handle, const void* buffer, uint16_t count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.dx = offset_of(buffer);
  return call_dos(r) ? r.ax : -1;
}

int delete_file(const char* path) {
  Registers r;
  r.ax = 0x4100;
  r.dx = offset_of(path);
  return call_dos(r) ? 0 : -1;
}

// The 32-bit offset is split into CX (high) and DX (low): 0x00012345 gives CX 0x0001, DX 0x2345;
// the new position comes back in DX:AX.
int32_t seek_file(int handle, int32_t offset, uint8_t origin) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4200 | origin);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  if (!call_dos(r)) return -1;
  return static_cast<int32_t>((static_cast<uint32_t>(r.dx) << 16) | r.ax);
}

int get_attributes(const char* path, uint16_t& attributes) {
  Registers r;
  r.ax = 0x4300;
  r.dx = offset_of(path);
  if (!call_dos(r)) return -1;
  attributes = r.cx;
  return 0;
}

int set_attributes(const char* path, uint16_t attributes) {
  Registers r;
  r.ax = 0x4301;
  r.cx = attributes;
  r.dx = offset_of(path);
  return call_dos(r) ? 0 : -1;
}

// DOS returns the time in CX and the date in DX.
int get_file_time(int handle, uint16_t& date, uint16_t& time) {
  Registers r;
  r.ax = 0x5700;
  r.bx = static_cast<uint16_t>(handle);
  if (!call_dos(r)) return -1;
  date = r.dx;
  time = r.cx;
  return 0;
}

int set_file_time(int handle, uint16_t date, uint16_t time) {
  Registers r;
  r.ax = 0x5701;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = time;
  r.dx = date;
  return call_dos(r) ? 0 : -1;
}

int make_directory(const char* path) {
  Registers r;
  r.ax = 0x3900;
  r.dx = offset_of(path);
  return call_dos(r) ? 0 : -1;
}

int change_directory(const char* path) {
  Registers r;
  r.ax = 0x3B00;
  r.dx = offset_of(path);
  return call_dos(r) ? 0 : -1;
}

// AL counts from 0 for A:, unlike the 1 = A: drive numbers of get_current_directory and
// get_free_space.
int get_current_drive() {
  Registers r;
  r.ax = 0x1900;
  call_dos(r);
  return r.ax & 0xFF;
}

void select_drive(int drive) {
  Registers r;
  r.ax = 0x0E00;
  r.dx = static_cast<uint16_t>(drive);
  call_dos(r);
}

// text64 must hold 64 bytes; DOS writes the directory without drive letter and leading backslash,
// and drive_number 0 is the current drive.
int get_current_directory(int drive_number, char* text64) {
  Registers r;
  r.ax = 0x4700;
  r.dx = static_cast<uint16_t>(drive_number);
  r.si = offset_of(text64);
  return call_dos(r) ? 0 : -1;
}

// The four registers are passed on as DOS leaves them; for an invalid drive DOS reports AX 0xFFFF
// rather than carry, so callers must check that value.
FreeSpace get_free_space(int drive_number) {
  Registers r;
  r.ax = 0x3600;
  r.dx = static_cast<uint16_t>(drive_number);
  call_dos(r);
  return FreeSpace{r.ax, r.bx, r.cx, r.dx};
}

// find_first and find_next write their results into this area, so it must be set before them and
// stay in place while searching.
void set_transfer_area(FindData* area) {
  Registers r;
  r.ax = 0x1A00;
  r.dx = offset_of(area);
  call_dos(r);
}

int find_first(const char* pattern, uint16_t attributes) {
  Registers r;
  r.ax = 0x4E00;
  r.cx = attributes;
  r.dx = offset_of(pattern);
  return call_dos(r) ? 0 : -1;
}

int find_next() {
  Registers r;
  r.ax = 0x4F00;
  return call_dos(r) ? 0 : -1;
}

// INT 28h is DOS's idle call and INT 2Fh function 1680h gives the rest of the time slice to a
// multitasker.
void release_time_slice() {
  asm volatile("int $0x28" : : : "memory", "ax", "bx", "cx", "dx", "si", "di");
  uint16_t ax = 0x1680;
  asm volatile("int $0x2F" : "+a"(ax) : : "memory", "bx", "cx", "dx", "si", "di");
}

// The handler comes back in ES:BX; ES is restored at once because the data segment must stay in
// it.
FarPointer get_vector(uint8_t number) {
  uint16_t segment, offset;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %0\n\t"
      "popw %%es"
      : "=r"(segment), "=b"(offset)
      : "a"(static_cast<uint16_t>(0x3500 | number))
      : "memory");
  return FarPointer{offset, segment};
}

// DS is switched to the handler's segment only for the call and restored before any data is
// touched.
void set_vector(uint8_t number, FarPointer handler) {
  // DS:DX names the handler for the call.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | number)), "d"(handler.offset), [segment] "r"(handler.segment)
      : "memory");
}

// DL holds the BREAK setting, 0 for off and 1 for on.
uint8_t break_checking() {
  Registers r;
  r.ax = 0x3300;
  call_dos(r);
  return static_cast<uint8_t>(r.dx & 0xFF);
}

void set_break_checking(uint8_t on) {
  Registers r;
  r.ax = 0x3301;
  r.dx = on;
  call_dos(r);
}

void disk_reset() {
  Registers r;
  r.ax = 0x0D00;
  call_dos(r);
}

uint16_t version() {
  Registers r;
  r.ax = 0x3000;
  call_dos(r);
  return r.ax;
}

// '/' is the answer unless DOS reports AL 0 and a printable character in DL.
char switch_char() {
  Registers r;
  r.ax = 0x3700;
  call_dos(r);
  char c = static_cast<char>(r.dx & 0xFF);
  return (r.ax & 0xFF) == 0 && c > ' ' ? c : '/';
}

// ES names the memory block and BX its new size in 16-byte paragraphs.
int resize_memory(uint16_t segment, uint16_t paragraphs) {
  bool carry;
  uint16_t ax = 0x4A00, bx = paragraphs;
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "=@ccc"(carry), "+a"(ax), "+b"(bx)
      : [segment] "r"(segment)
      : "memory");
  if (carry) dos_last_error = ax;
  return carry ? -1 : 0;
}

namespace {

// The parameter block of Load and Execute Program.
struct ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tail_offset, tail_segment;
  uint16_t fcb1_offset, fcb1_segment;
  uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));

ExecBlock g_exec_block;
// Both FCB pointers name these 16 bytes, zero as static storage.
uint8_t g_empty_fcb[16];

}  // namespace

// command_tail must be in DOS form: a length byte, the text and a carriage return; the block is
// refilled on each call with the current DS.
__attribute__((noinline)) int execute(const char* program, const uint8_t* command_tail) {
  uint16_t data_segment;
  asm volatile("movw %%ds, %0" : "=r"(data_segment));
  g_exec_block = ExecBlock{0, offset_of(command_tail), data_segment, offset_of(g_empty_fcb), data_segment,
                           offset_of(g_empty_fcb), data_segment};
  // DOS may not keep any register over EXEC; the stack is kept in the code
  // segment, everything else on the stack.
  bool carry;
  uint16_t ax = 0x4B00;
  // SS:ESP are saved in code-segment words because only CS is sure to hold after EXEC; interrupts
  // are off while the stack is reloaded. AX is parked beside them because popal would overwrite
  // it. No instruction after the int changes the carry flag, so carry still holds DOS's result.
  asm volatile(
      "pushal\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %%ss, %%cs:kel_exec_saved_ss\n\t"
      "movl %%esp, %%cs:kel_exec_saved_esp\n\t"
      "int $0x21\n\t"
      "cli\n\t"
      "movw %%cs:kel_exec_saved_ss, %%ss\n\t"
      "movl %%cs:kel_exec_saved_esp, %%esp\n\t"
      "sti\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "movw %%ax, %%cs:kel_exec_saved_ax\n\t"
      "popal\n\t"
      "movw %%cs:kel_exec_saved_ax, %%ax\n\t"
      "jmp 1f\n\t"
      "kel_exec_saved_ss: .short 0\n\t"
      "kel_exec_saved_esp: .long 0\n\t"
      "kel_exec_saved_ax: .short 0\n"
      "1:"
      : "=@ccc"(carry), "+a"(ax)
      : "d"(offset_of(program)), "b"(offset_of(&g_exec_block))
      : "memory", "cx", "si", "di");
  if (carry) dos_last_error = ax;
  return carry ? -1 : 0;
}

extern "C" void dos_critical_error();

// Sets vector 24h, DOS's critical-error handler, to dos_critical_error with AX 2524h.
void fail_critical_errors() {
  // The handler lies in the code segment: DS:DX must point there for the call.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2524)), "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&dos_critical_error)))
      : "memory");
}

void terminate(uint8_t status) {
  // Function 4Ch ends the program with status in AL and never returns.
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)));
  __builtin_unreachable();
}

}  // namespace kel::dos
