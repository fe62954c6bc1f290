// Memory outside the data segment: the PSP, the environment block, the BIOS
// data area and video memory, reached through FS (which compiled code never
// uses).
#pragma once

#include <cstdint>

namespace kel::dos {

uint8_t far_read8(uint16_t segment, uint16_t offset);
uint16_t far_read16(uint16_t segment, uint16_t offset);
void far_write16(uint16_t segment, uint16_t offset, uint16_t value);
void far_copy_in(void* to, uint16_t segment, uint16_t offset, uint16_t count);

}  // namespace kel::dos
