/*
 * Adapts the input and output layers to the decoders' source and sink. next hands out unread
 * buffered bytes in place, up to a limit. take splits output into pieces of at most 65535 bytes
 * for write_output.
 */
#include "archive/member_io.h"

#include "archive/input.h"
#include "archive/output.h"

namespace kel {

bool InputLayerSource::next(const uint8_t*& begin, const uint8_t*& end, uint32_t limit) {
  // A refill happens only when nothing is left unread. The range handed out points into
  // g_command_buffer, whose contents the next refill moves.
  if (g_input.buffered_count <= 0 && ensure_input(1) != 0) return false;
  uint32_t n = static_cast<uint32_t>(g_input.buffered_count);
  if (n > limit) n = limit;
  begin = g_command_buffer + g_input.read_offset;
  end = begin + n;
  g_input.read_offset += static_cast<int>(n);
  g_input.buffered_count = static_cast<int16_t>(g_input.buffered_count - static_cast<int16_t>(n));
  return true;
}

bool InputLayerSource::has(uint32_t n) { return ensure_input(static_cast<int16_t>(n)) == 0; }

void InputLayerSource::move(int32_t delta) { archive_seek(delta, Origin::current); }

void WriteOutputSink::take(const uint8_t* data, uint32_t n) {
  while (n > 0) {
    uint16_t piece = static_cast<uint16_t>(n > 65535 ? 65535 : n);
    write_output(data, piece);
    data += piece;
    n -= piece;
  }
}

}  // namespace kel
