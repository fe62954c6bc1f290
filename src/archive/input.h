// The buffered input layer over the one open archive. The 7168-byte buffer is
// also the command buffer of the post-install actions, which may use it only
// while no archive is open.
#pragma once

#include <cstdint>

namespace kel {

constexpr int kInputBufferSize = 7168;
constexpr int kRefillGranularity = 512;
constexpr int kLargestRequestWithUnread = kInputBufferSize - kRefillGranularity;  // 6656

extern uint8_t g_command_buffer[kInputBufferSize];

struct InputState {
  int16_t archive_handle = -1;   // -1: no archive open
  uint32_t buffer_base = 0;      // file position of the buffer's first byte
  int read_offset = 0;           // 0 to 7168
  int16_t buffered_count = 0;    // unread bytes from the read position on
  uint32_t file_end = 0;         // the archive file's size, taken when it is opened
};
extern InputState g_input;

enum class Origin { start, current, end };

int archive_open(const char* path);
int archive_close();
int32_t archive_tell();
int archive_seek(int32_t offset, Origin origin);
// Moves count bytes forward. A skip can neither go backwards nor past the end of
// the archive file (a size that points there is damage): -1, nothing moved.
int archive_skip(uint32_t count);
int ensure_input(int16_t n);
uint8_t read_input_byte();
uint16_t read_input_word();
uint32_t read_input_long();
void read_input_crc(uint8_t* destination, uint16_t n);

// The next byte at the read position, taken after ensure_input succeeded.
inline uint8_t take_input_byte() {
  uint8_t b = g_command_buffer[g_input.read_offset];
  ++g_input.read_offset;
  --g_input.buffered_count;
  return b;
}

}  // namespace kel
