/*
 * Reaches memory in another segment by loading it into FS and addressing through BX on every call;
 * the memory clobber stops the compiler caching values across calls.
 */
#include "platform/dos/far_memory.h"

namespace kel::dos {

uint8_t far_read8(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "b"(offset) : "memory");
  return value;
}

uint16_t far_read16(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "b"(offset) : "memory");
  return value;
}

void far_write16(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

void far_copy_in(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  auto* d = static_cast<uint8_t*>(to);
  // The offset wraps at 64 KB: four bytes from FFFEh come from FFFEh, FFFFh, 0 and 1 of the same
  // segment.
  for (uint16_t i = 0; i < count; ++i) d[i] = far_read8(segment, static_cast<uint16_t>(offset + i));
}

}  // namespace kel::dos
