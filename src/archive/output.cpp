/*
 * Sends each run of extracted bytes to one destination chosen by g_output. write_output first adds
 * the bytes to the running CRC, while write_output_counted skips that step. Bytes are dropped when
 * discard is set, copied to the memory block when no file handle is open, and otherwise written to
 * the DOS file, with LF expanded to CR LF in text mode. Any short file write ends in fatal message
 * 104.
 */
#include "archive/output.h"

#include <cstring>

#include "archive/crc.h"
#include "console/messages.h"
#include "platform/files.h"

namespace kel {

OutputState g_output;

namespace {

void write_or_fail(const uint8_t* data, unsigned long n) {
  if (platform::dos_write(g_output.output_handle, data, n) != static_cast<long>(n)) fatal_message(104);
}

// Text members: each LF goes out as CR LF.
void write_text_mode(const uint8_t* data, uint16_t n) {
  static uint8_t translated[platform::kTextBufferBytes];
  size_t used = 0;
  for (uint16_t i = 0; i < n; ++i) {
    // Checked before every input byte, so a LF and the CR put before it always fit together; the
    // buffer is flushed once fewer than two bytes are free.
    if (used + 2 > sizeof translated) {
      write_or_fail(translated, used);
      used = 0;
    }
    if (data[i] == '\n') translated[used++] = '\r';
    translated[used++] = data[i];
  }
  if (used > 0) write_or_fail(translated, used);
}

}  // namespace

void write_output(const uint8_t* data, uint16_t n) {
  crc_update(data, n);
  write_output_counted(data, n);
}

void write_output_counted(const uint8_t* data, uint16_t n) {
  if (g_output.discard) return;
  if (g_output.output_handle == -1) {
    if (g_output.output_pointer == nullptr) return;
    // Bytes beyond the block's remaining room are not stored.
    uint32_t take = n < g_output.output_limit ? n : g_output.output_limit;
    std::memcpy(g_output.output_pointer, data, take);
    g_output.output_pointer += take;
    g_output.output_limit -= take;
    return;
  }
  if (n == 0) return;  // a write of nothing would truncate the file on DOS
  if (g_output.text_mode) write_text_mode(data, n);
  else write_or_fail(data, n);
}

}  // namespace kel
