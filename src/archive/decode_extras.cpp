/*
 * Routes member decoding to the fast decoders: work done ahead on other threads when it matches,
 * otherwise one decoder on this thread reading the input layer into write_output. A depth counter
 * lets nested archive begin and end calls share the outermost scope.
 */
#include "archive/decode_extras.h"

#include <memory>

#include "archive/decode_ahead.h"
#include "archive/headers.h"
#include "archive/member_decoding.h"
#include "archive/member_io.h"
#include "console/messages.h"
#include "decode/fast_decoder.h"

namespace kel {
namespace {

std::unique_ptr<DecodeAheadScope> g_scope;
int g_depth = 0;

FastDecoder& own_decoder() {
  static auto decoder = std::make_unique<FastDecoder>();
  return *decoder;
}

}  // namespace

void extras_archive_begin(const char* archive_dos_path, bool only_checking) {
  // Only the outermost begin creates the scope; nested ones just raise the count.
  if (g_depth++ == 0) g_scope = std::make_unique<DecodeAheadScope>(archive_dos_path, decode_ahead_threads(only_checking));
}

void extras_archive_end() {
  if (g_depth > 0 && --g_depth == 0) g_scope.reset();
}

bool decode_member_extras(uint16_t method, int32_t original_size) {
  if (!g_fast_decoders) return false;
  if (decode_member_ahead()) return true;
  InputLayerSource source;
  WriteOutputSink sink;
  DecodeError error = DecodeError::none;
  try {
    // Passing g_ring lets matches copy from before the member's start, which the threads ahead
    // cannot.
    uint32_t fetched = own_decoder().decode(method, source, g_member.compressed_left, original_size, sink, g_ring);
    g_member.compressed_left -= fetched;
  } catch (const DecodeFailure& failure) {
    error = failure.error;
  }
  if (error != DecodeError::none) fatal_message(decode_error_message(error));
  return true;
}

}  // namespace kel
