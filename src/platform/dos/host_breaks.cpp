// Ctrl-C and Ctrl-Break on DOS: see breaks.h. The handler is in start.S.
#include "platform/dos/bios.h"
#include "platform/dos/breaks.h"
#include "platform/dos/dos_services.h"

extern "C" void dos_break_handler();
extern "C" uint8_t dos_break_pending;  // in the code segment

namespace kel::dos {

namespace {

constexpr uint8_t kDosBreak = 0x23;
constexpr uint8_t kBiosBreak = 0x1B;

bool g_taken = false;
FarPointer g_dos_break;
FarPointer g_bios_break;
uint8_t g_break_checking = 0;

uint16_t code_segment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// The BIOS's note of a Ctrl-Break (bit 7 of 0040:0071), which DOS takes for
// a break of its own at its next look: one instruction, so the keyboard
// interrupt cannot come between the read and the write.
void clear_bios_break() {
  asm volatile("movw %0, %%fs\n\tandb $0x7F, %%fs:0x71" : : "r"(static_cast<uint16_t>(kBiosData)) : "memory");
}

// A Ctrl-C or Ctrl-Break left at the head of the BIOS buffer would reach
// COMMAND.COM once the installer has ended: it is the installer's.
void drop_break_keys() {
  uint16_t key;
  while (bios_peek_key(key) && (key == 0 || (key & 0xFF) == 3)) bios_read_key();
  clear_bios_break();
}

}  // namespace

void breaks_take() {
  if (g_taken) return;
  g_dos_break = get_vector(kDosBreak);
  g_bios_break = get_vector(kBiosBreak);
  g_break_checking = break_checking();
  set_break_checking(0);
  FarPointer ours{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&dos_break_handler)), code_segment()};
  set_vector(kDosBreak, ours);
  set_vector(kBiosBreak, ours);
  g_taken = true;
}

void breaks_give_back() {
  if (!g_taken) return;
  set_vector(kBiosBreak, g_bios_break);
  set_vector(kDosBreak, g_dos_break);
  set_break_checking(g_break_checking);
  g_taken = false;
}

bool break_pending() {
  uint8_t pending;
  asm volatile("movb %%cs:dos_break_pending, %0" : "=q"(pending) : : "memory");
  return pending != 0;
}

void break_taken() {
  asm volatile("movb $0, %%cs:dos_break_pending" : : : "memory");
  clear_bios_break();
  // Ctrl-Break also leaves a zero word in the BIOS buffer: part of the same break.
  uint16_t key;
  if (bios_peek_key(key) && key == 0) bios_read_key();
}

void end_program(uint8_t status) {
  drop_break_keys();
  breaks_give_back();
  terminate(status);
}

}  // namespace kel::dos
