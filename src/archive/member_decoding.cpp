/*
 * Decodes the current member. decode_member_extras is tried first, and when it returns true the
 * member is done. Otherwise the clear decoder reads from the input layer into write_output through
 * the shared ring. compressed_left is updated to the packed bytes left, and any error ends the
 * program with its catalog message.
 */
#include "archive/member_decoding.h"

#include "archive/decode_extras.h"
#include "archive/headers.h"
#include "archive/member_io.h"
#include "console/messages.h"
#include "decode/clear_decoder.h"

namespace kel {

#if KEL_HOST_DOS
__attribute__((section(".ring_segment")))
#endif
RingByte g_ring[kRingSize];
bool g_fast_decoders = true;

namespace {

constexpr int16_t kMessageBadCode = 101;
constexpr int16_t kMessageCannotRead = 103;

ClearDecoder g_clear;

}  // namespace

int16_t decode_error_message(DecodeError error) {
  switch (error) {
    case DecodeError::none: return 0;
    case DecodeError::bad_code: return kMessageBadCode;
    case DecodeError::truncated:
    case DecodeError::overrun: return kMessageCannotRead;
  }
  // Reached only for a value outside the listed cases, which is reported as a damaged code.
  return kMessageBadCode;
}

void decode_member(uint16_t method, int32_t original_size) {
  if (decode_member_extras(method, original_size)) return;
  InputLayerSource source;
  WriteOutputSink sink;
  ClearResult result = g_clear.decode(method, source, g_member.compressed_left, original_size, sink, g_ring);
  g_member.compressed_left = result.packed_left;
  if (result.error != DecodeError::none) fatal_message(decode_error_message(result.error));
}

}  // namespace kel
