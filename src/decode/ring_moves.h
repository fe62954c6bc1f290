// Block moves in the decoders' ring. On DOS the ring lies in the GS segment, out
// of reach of the compiler's own copies: string instructions with GS overrides
// move four bytes a step.
#pragma once

#include <cstdint>
#include <cstring>

#include "decode/decoder_io.h"

namespace kel {

// Copies length bytes from ring position from to position to, front to back one
// byte after another as a decoder writes them (a source that overlaps the
// destination repeats); from < to, and neither range wraps.
inline void ring_forward(RingByte* ring, int to, int from, int length) {
#if KEL_HOST_DOS
  uint32_t source = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ring + from));
  uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ring + to));
  uint32_t words = 0;
  uint32_t bytes = static_cast<uint32_t>(length);
  // Four bytes a step read only bytes written before them when the source lies
  // four or more bytes behind.
  if (to - from >= 4) {
    words = bytes >> 2;
    bytes &= 3;
  }
  asm volatile(
      "pushw %%es\n\t"
      "pushw %%gs\n\t"
      "popw %%es\n\t"
      "rep movsl %%gs:(%%esi), %%es:(%%edi)\n\t"
      "movl %3, %%ecx\n\t"
      "rep movsb %%gs:(%%esi), %%es:(%%edi)\n\t"
      "popw %%es"
      : "+S"(source), "+D"(target), "+c"(words)
      : "r"(bytes)
      : "memory");
#else
  if (to - from >= length) {
    std::memcpy(ring + to, ring + from, static_cast<size_t>(length));
  } else {
    for (int k = 0; k < length; ++k) ring[to + k] = ring[from + k];
  }
#endif
}

#if KEL_HOST_DOS
// Copies n bytes of the ring into the data segment.
inline void ring_to_data(uint8_t* data, const RingByte* ring, uint32_t n) {
  uint32_t source = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ring));
  uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  uint32_t words = n >> 2;
  asm volatile(
      "rep movsl %%gs:(%%esi), %%es:(%%edi)\n\t"
      "movl %3, %%ecx\n\t"
      "rep movsb %%gs:(%%esi), %%es:(%%edi)"
      : "+S"(source), "+D"(target), "+c"(words)
      : "r"(n & 3)
      : "memory");
}
#endif

}  // namespace kel
