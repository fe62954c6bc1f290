/*
 * Keeps one archive open behind a 7168-byte buffer, tracking the file position of the buffer's
 * start, the read offset within it and the count of unread bytes. A seek inside the buffered span
 * only moves the offset; any other seek goes to the file and empties the buffer. ensure_input
 * refills on demand and keeps the unread tail. The read_input functions take their bytes after it
 * and end the program with message 103 when input runs short; read_input_crc also feeds the
 * running CRC.
 */
#include "archive/input.h"

#include <cstdint>
#include <cstring>

#include "archive/crc.h"
#include "archive/progress.h"
#include "console/messages.h"
#include "platform/files.h"

namespace kel {

uint32_t g_running_crc = 0xFFFFFFFFu;

uint8_t g_command_buffer[kInputBufferSize];
InputState g_input;

int archive_open(const char* path) {
  // Only one archive can be open at a time; a second open fails until archive_close sets the
  // handle back to -1.
  if (g_input.archive_handle >= 0) return -1;
  int handle = platform::dos_open(path, platform::OpenAccess::read);
  if (handle < 0) return -1;
  long long end = platform::dos_seek(handle, 0, platform::SeekOrigin::end);
  if (end < 0 || platform::dos_seek(handle, 0, platform::SeekOrigin::start) != 0) {
    platform::dos_close(handle);
    return -1;
  }
  // Positions are signed 32-bit: what lies beyond cannot be reached anyway.
  g_input.file_end = end > INT32_MAX ? static_cast<uint32_t>(INT32_MAX) : static_cast<uint32_t>(end);
  g_input.archive_handle = static_cast<int16_t>(handle);
  g_input.buffer_base = 0;
  g_input.read_offset = 0;
  g_input.buffered_count = 0;
  return 0;
}

int archive_close() {
  if (g_input.archive_handle >= 0) platform::dos_close(g_input.archive_handle);
  g_input.archive_handle = -1;
  return 0;
}

int32_t archive_tell() { return static_cast<int32_t>(g_input.buffer_base + static_cast<uint32_t>(g_input.read_offset)); }

int archive_seek(int32_t offset, Origin origin) {
  if (origin == Origin::current) {
    offset += archive_tell();
    origin = Origin::start;
  }
  // A target from buffer_base up to the end of the unread bytes is reached by moving read_offset
  // alone. For example, with base 1024, offset 20 and 100 unread, a seek to 1040 gives offset 16
  // and 104 unread.
  if (origin == Origin::start && offset >= 0 && static_cast<uint32_t>(offset) >= g_input.buffer_base &&
      static_cast<uint32_t>(offset) <
          g_input.buffer_base + static_cast<uint32_t>(g_input.read_offset + g_input.buffered_count)) {
    int new_offset = static_cast<int>(static_cast<uint32_t>(offset) - g_input.buffer_base);
    g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count + g_input.read_offset - new_offset);
    g_input.read_offset = new_offset;
    return 0;
  }
  // A negative absolute target fails here. Any other target outside the buffer goes to the file
  // and leaves the buffer empty, so the next read refills from the new position.
  if (origin == Origin::start && offset < 0) return -1;
  long long pos = platform::dos_seek(g_input.archive_handle, offset,
                                     origin == Origin::start ? platform::SeekOrigin::start : platform::SeekOrigin::end);
  if (pos < 0) return -1;
  g_input.read_offset = 0;
  g_input.buffer_base = static_cast<uint32_t>(pos);
  g_input.buffered_count = 0;
  return 0;
}

int archive_skip(uint32_t count) {
  // The sum is computed in 64 bits so that a large count cannot wrap around and slip past the
  // file_end check.
  uint64_t to = static_cast<uint64_t>(static_cast<uint32_t>(archive_tell())) + count;
  if (to > g_input.file_end) return -1;
  return archive_seek(static_cast<int32_t>(to), Origin::start);
}

// Format notes: every file read asks for a multiple of 512 bytes, and up to 511
// bytes before the read position stay in the buffer, so the header search's step
// back by a few bytes never touches the file.
int ensure_input(int16_t n) {
  if (g_input.buffered_count >= n) return 0;
  progress_tick();
  int keep;
  if (g_input.buffered_count == 0) {
    g_input.buffer_base += static_cast<uint32_t>(g_input.read_offset);
    g_input.read_offset = 0;
    keep = 0;
  } else {
    // While unread bytes remain, a refill is allowed only once the buffer has been read up to its
    // end, and only for requests of at most 6656 bytes. The unread tail is rounded up to a
    // multiple of 512 and moved to the front. For example, with 100 unread at offset 7068, keep is
    // 512 and the offset becomes 412.
    if (n > kLargestRequestWithUnread || g_input.read_offset + g_input.buffered_count != kInputBufferSize) return -1;
    keep = (g_input.buffered_count + kRefillGranularity - 1) / kRefillGranularity * kRefillGranularity;
    std::memmove(g_command_buffer, g_command_buffer + kInputBufferSize - keep, static_cast<size_t>(keep));
    g_input.buffer_base += static_cast<uint32_t>(kInputBufferSize - keep);
    g_input.read_offset -= kInputBufferSize - keep;
  }
  long got = platform::dos_read(g_input.archive_handle, g_command_buffer + keep,
                                static_cast<unsigned long>(kInputBufferSize - keep));
  if (got < 0) return -1;
  g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count + got);
  // A short read, such as one at the end of the file, fails only when fewer than n bytes are
  // available; the bytes it did get still count as buffered.
  return g_input.buffered_count < n ? -1 : 0;
}

uint8_t read_input_byte() {
  if (ensure_input(1) != 0) fatal_message(103);
  return take_input_byte();
}

uint16_t read_input_word() {
  if (ensure_input(2) != 0) fatal_message(103);
  const uint8_t* p = g_command_buffer + g_input.read_offset;
  g_input.read_offset += 2;
  g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - 2);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read_input_long() {
  if (ensure_input(4) != 0) fatal_message(103);
  const uint8_t* p = g_command_buffer + g_input.read_offset;
  g_input.read_offset += 4;
  g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - 4);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void read_input_crc(uint8_t* destination, uint16_t n) {
  if (ensure_input(static_cast<int16_t>(n)) != 0) fatal_message(103);
  std::memcpy(destination, g_command_buffer + g_input.read_offset, n);
  g_input.read_offset += n;
  g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - n);
  crc_update(destination, n);
}

}  // namespace kel
