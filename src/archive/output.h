// The output layer: every extracted byte passes here, is added to the running
// CRC and goes to the output file, the memory block, or (for checks) nowhere.
#pragma once

#include <cstdint>

namespace kel {

struct OutputState {
  int16_t output_handle = -1;     // -1: no output file open
  bool text_mode = false;         // LF written as CR LF
  uint8_t* output_pointer = nullptr;  // next free byte of the memory block
  uint32_t output_limit = 0;      // bytes the memory block still takes
  bool discard = false;           // count the CRC only (archive tests)
};
extern OutputState g_output;

void write_output(const uint8_t* data, uint16_t n);
// The same, for bytes already added to the running CRC.
void write_output_counted(const uint8_t* data, uint16_t n);

}  // namespace kel
